// The settings reader on any file: it reads named numbers and texts, or
// refuses the whole file with one problem line and moves it aside. Settings
// that read are written again by the next change and read back the same.
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/settings.h"
#include "fuzz/fuzz_support.h"

namespace {

// What a key reads as: a text, a number, or nothing.
struct Value {
    std::optional<std::string> text;
    std::optional<float> number;
    friend bool operator==(const Value&, const Value&) = default;
};

// Texts first: asking for a number where a text is stored counts as damage.
Value lookUp(const eng::io::Settings& settings, const std::string& key) {
    Value v;
    v.text = settings.findText(key);
    if (!v.text) v.number = settings.find(key);
    return v;
}

// The keys the file names, as the reader would see them; none for a file
// that is no JSON object.
std::vector<std::string> keysOf(std::string_view text) {
    std::vector<std::string> keys;
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_object())
        for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
    return keys;
}

constexpr const char* kChangedKey = "volume";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLogs();
    const std::filesystem::path file = fuzz::scratchFolder() / "settings.json";
    std::filesystem::path aside = file;
    aside += ".damaged";
    std::error_code ec;
    std::filesystem::remove(aside, ec);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    eng::log::Capture capture;
    const std::vector<std::string> keys = keysOf(fuzz::textOf(data, size));
    std::map<std::string, Value> read;
    {
        eng::io::Settings settings(file);
        for (const std::string& key : keys) read[key] = lookUp(settings, key);
        (void)lookUp(settings, kChangedKey);

        if (std::filesystem::exists(aside, ec)) {
            // Refused whole: one problem, every setting at its default.
            fuzz::require(capture.problems().size() == 1, "a damaged settings file is not one problem line");
            fuzz::require(!std::filesystem::exists(file, ec), "a damaged settings file stays in place");
            eng::io::Settings fresh(file);
            for (const std::string& key : keys)
                fuzz::require(lookUp(fresh, key) == Value{}, "a refused settings file still gives a value");
            fuzz::requireOneLineEach(capture);
            return 0;
        }
        fuzz::require(capture.problems().empty(), "settings that read are reported as a problem");
        for (const auto& [key, value] : read)
            fuzz::require(!value.number || std::isfinite(*value.number), "a setting reads as no finite number");

        // A change rewrites the whole file from what was read.
        if (!settings.setFloat(kChangedKey, 0.25f)) fuzz::broken("settings that read cannot be written");
    }

    eng::io::Settings again(file);
    fuzz::require(lookUp(again, kChangedKey) == Value{std::nullopt, 0.25f}, "the changed setting reads back another value");
    for (const auto& [key, value] : read)
        if (key != kChangedKey)
            fuzz::require(lookUp(again, key) == value, "a setting reads back another value after a change was written");
    fuzz::require(capture.problems().empty(), "settings the game wrote are reported as a problem");
    fuzz::requireOneLineEach(capture);
    return 0;
}
