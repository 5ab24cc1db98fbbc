#pragma once
// The player's stored settings: named numbers kept in a small JSON file, and
// a few named texts that a maintainer writes into it by hand.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace eng::io {

class Settings {
public:
    // Backed by configPath()/settings.json. A file that cannot be read as
    // named numbers (not JSON, a value that is no finite number) is reported
    // once as a problem, moved aside to <file>.damaged and read as empty, so
    // every setting takes its default and the next start is quiet.
    Settings();
    explicit Settings(std::filesystem::path file);

    // The one the game uses, created on first call.
    static Settings& instance();

    // 0 for a key never stored.
    float getFloat(std::string_view key) const;
    // Nothing for a key never stored.
    std::optional<float> find(std::string_view key) const;
    // A text setting; nothing for a key never stored or holding a number.
    // Asking for a number where the file holds a text counts as damage.
    std::optional<std::string> findText(std::string_view key) const;

    // Stores the value and rewrites the file at once (atomically), over what
    // the file holds at that moment: values another program stored meanwhile
    // stay, and are read from then on. On failure
    // the error is logged, the stored value stays as it was and false is
    // returned. Values that JSON cannot hold (NaN, infinities) are refused.
    bool setFloat(std::string_view key, float value);

    const std::filesystem::path& file() const { return file_; }
    // Reads `file` from now on, forgetting what was read: a test's own file.
    void useFile(std::filesystem::path file);

private:
    using Numbers = std::map<std::string, float, std::less<>>;
    using Texts = std::map<std::string, std::string, std::less<>>;
    enum class FileState { Read, Missing, NotAFile, Unreadable, Damaged };
    // The file as it is now; a Damaged one says why in `problem`.
    FileState readFile(Numbers& numbers, Texts& texts, std::string& problem) const;
    void loadOnce() const;
    // Refuses the whole file: reported once, moved aside, read as empty.
    void damaged(const std::string& problem) const;
    std::optional<float> findNumber(std::string_view key) const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable Numbers values_;
    mutable Texts texts_;
};

}  // namespace eng::io
