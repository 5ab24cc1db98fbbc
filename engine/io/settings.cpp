#include "engine/io/settings.h"

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace eng::io {
namespace {

// A handful of numbers and texts; a file far past this is no settings file.
constexpr std::uintmax_t kMostSettingsBytes = 1 << 20;

// The double nearest the float's shortest text, so the file says 0.1 rather
// than 0.10000000149011612 and still reads back to the same float.
double asStoredNumber(float value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    *res.ptr = '\0';
    double d = std::strtod(buf, nullptr);
    // If the text does not read back to the same float, the plain widening is stored, which is
    // exact. That happens when the C locale has a decimal comma: strtod() stops at the point and
    // reads 0.1 as 0.
    return static_cast<float>(d) == value ? d : static_cast<double>(value);
}

}  // namespace

Settings::Settings() : Settings(fs::path(configPath()) / "settings.json") {}

Settings::Settings(fs::path file) : file_(std::move(file)) {}

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

Settings::FileState Settings::readFile(Numbers& numbers, Texts& texts, std::string& problem) const {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return FileState::Missing;
    if (fs::is_directory(file_, ec)) return FileState::NotAFile;
    // A pipe or a device in its place, or a file past any settings, is refused by the read.
    auto text = readWholeFile(file_, kMostSettingsBytes, &problem);
    if (!text) return FileState::Unreadable;
    try {
        auto doc = nlohmann::json::parse(*text);
        if (!doc.is_object()) {
            problem = "not a JSON object";
        } else {
            for (auto it = doc.begin(); it != doc.end() && problem.empty(); ++it) {
                if (it->is_string()) {
                    texts.emplace(it.key(), it->get<std::string>());
                    continue;
                }
                float v = it->is_number() ? static_cast<float>(it->get<double>()) : NAN;
                if (std::isfinite(v))
                    numbers.emplace(it.key(), v);
                else
                    problem = eng::log::quoted(it.key()) + " is not a number";
            }
        }
    } catch (const nlohmann::json::exception& e) {
        problem = e.what();
    }
    return problem.empty() ? FileState::Read : FileState::Damaged;
}

void Settings::loadOnce() const {
    if (loaded_) return;
    loaded_ = true;
    Numbers read;
    Texts texts;
    std::string problem;
    switch (readFile(read, texts, problem)) {
        case FileState::Missing: return;
        case FileState::NotAFile:
            eng::log::problem(eng::log::Channel::Error,
                              "Settings file " + file_.string() + " is not a file; using the defaults");
            return;
        case FileState::Unreadable:
            eng::log::problem(eng::log::Channel::Error,
                              "Cannot read settings file " + file_.string() + " (" + problem + "); using the defaults");
            return;
        case FileState::Damaged: damaged(problem); return;
        case FileState::Read: break;
    }
    values_ = std::move(read);
    texts_ = std::move(texts);
}

// loaded_ stays true, so later reads find empty maps and the next setFloat() starts a new file
// under the old name. An earlier ".damaged" file is replaced by the rename.
void Settings::damaged(const std::string& problem) const {
    values_.clear();
    texts_.clear();
    // Aside rather than deleted: the player's file stays for a look, and
    // the next start does not report the same damage again.
    fs::path aside = file_;
    aside += ".damaged";
    std::error_code ec;
    fs::rename(file_, aside, ec);
    const std::string kept = ec ? "; it could not be moved aside (" + ec.message() + ")"
                                : "; it was moved to " + aside.string();
    eng::log::problem(eng::log::Channel::Error, "Settings file " + file_.string() + " is damaged (" + problem +
                                                    "); using the defaults" + kept);
}

// Nothing needs saving first, since setFloat() changes the maps only after writing them. The new
// file is read at the next access.
void Settings::useFile(fs::path file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    loaded_ = false;
    values_.clear();
    texts_.clear();
}

// A text where a number is asked for is the same damage as at loading, found
// late because only the asker knows which kind the key holds. Lock held.
std::optional<float> Settings::findNumber(std::string_view key) const {
    loadOnce();
    if (texts_.count(key)) {
        damaged(eng::log::quoted(key) + " is not a number");
        return std::nullopt;
    }
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// A missing key reads as 0; use find() to tell it from a stored 0.
float Settings::getFloat(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return findNumber(key).value_or(0.0f);
}

std::optional<float> Settings::find(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return findNumber(key);
}

// A key that holds a number gives nothing here and is not treated as damage, unlike a text in
// findNumber().
std::optional<std::string> Settings::findText(std::string_view key) const {
    std::lock_guard lock(mutex_);
    loadOnce();
    auto it = texts_.find(key);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

bool Settings::setFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex_);
    if (!std::isfinite(value)) {
        eng::log::error("Setting \"" + std::string(key) + "\" not stored: the value is not a finite number");
        return false;
    }
    loadOnce();
    // The one value changes on the file as it is now, not as this game read
    // it: another game on the same settings may have stored others since.
    // What cannot be read from it now is kept as this game knows it.
    Numbers next;
    Texts nextTexts;
    std::string problem;
    switch (readFile(next, nextTexts, problem)) {
        case FileState::Read: break;
        case FileState::Missing: break;  // removed on purpose: the others go back to their defaults
        case FileState::Damaged: {
            fs::path aside = file_;
            aside += ".damaged";
            std::error_code ec;
            fs::rename(file_, aside, ec);
            eng::log::problem(eng::log::Channel::Error,
                              "Settings file " + file_.string() + " is damaged (" + problem + "); " +
                                  (ec ? "it is written anew" : "it was moved to " + aside.string() + " and written anew") +
                                  " from the settings of this game");
            [[fallthrough]];
        }
        case FileState::NotAFile:
        case FileState::Unreadable:
            next = values_;
            nextTexts = texts_;
            break;
    }
    next[std::string(key)] = value;
    nextTexts.erase(std::string(key));

    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : nextTexts) doc[k] = v;
    for (const auto& [k, v] : next) doc[k] = asStoredNumber(v);
    std::string text;
    try {
        text = doc.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {  // a key that is not UTF-8
        eng::log::error("Setting not stored in " + file_.string() + ": " + e.what());
        return false;
    }

    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    std::string why;
    if (!replaceFileAtomically(file_, text, &why)) {
        eng::log::error("Cannot store settings in " + file_.string() + ": " + why);
        return false;
    }
    values_ = std::move(next);
    texts_ = std::move(nextTexts);
    return true;
}

}  // namespace eng::io
