/*
 * Settles where event posts go and with which key, asking the possible sources in turn and
 * stopping at the first that gives a value. LoadScoutConfig collects the raw text and passes host
 * and key through CheckedHost and CheckedKey, so the same rules hold whatever the source. A value
 * that breaks them throws ScoutSettingError; it does not fall through to the next source.
 */
#include "events/ScoutSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/io/settings.h"

namespace VelkorUtilities {
namespace {

// A variable set to nothing counts as unset, so the caller moves on to its next source.
std::optional<std::string> environment(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Blank text must leave early, as there is no last character to measure to. " ab\n" gives first =
// 1 and last = 2, so 2 characters are kept.
std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A key is a few dozen characters.
constexpr std::uintmax_t kMostKeyFileBytes = 4096;

// A missing file means no key and gives empty text; one that exists but cannot be used throws.
// Mode 0640 & 077 leaves 040 and is refused, 0600 leaves 0 and passes. A closing line break is
// still in the text, for CheckedKey to trim.
std::string keyFromFile() {
    const std::filesystem::path file = std::filesystem::path(eng::io::configPath()) / "events.key";
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    // Read first: a pipe or a device in its place is no key, whoever may read it.
    std::string why;
    auto text = eng::io::readWholeFile(file, kMostKeyFileBytes, &why);
    if (!text) throw ScoutSettingError("cannot read the key file " + file.string() + " (" + why + ")");
    // Anyone who can read the key can send as this game.
    if (st.st_mode & 077)
        throw ScoutSettingError("the key file " + file.string() +
                                " can be read by others; allow only its owner (chmod 600)");
    return *text;
}

}  // namespace

// One closing slash is dropped, so a path can be appended directly. A second one stays in `rest`
// and is refused, and a bare scheme loses a slash and fails the scheme test.
std::string CheckedHost(const std::string& given) {
    std::string host = trimmed(given);
    if (!host.empty() && host.back() == '/') host.pop_back();
    // Quoted, so that a line break in what was given cannot split the line.
    const std::string shown = eng::log::quoted(given);
    const std::string scheme = "https://";
    if (host.rfind(scheme, 0) != 0)
        throw ScoutSettingError("the events host must be an https:// address, not " + shown);
    const std::string rest = host.substr(scheme.size());
    // Without the cast, UTF-8 bytes would be negative where char is signed and would count as
    // control characters.
    const bool control = std::any_of(rest.begin(), rest.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (rest.empty() || control || rest.find_first_of("/?#@ ") != std::string::npos)
        throw ScoutSettingError("the events host is a scheme, a name and a port only, not " + shown);
    return host;
}

// An empty key passes. The error leaves out the key itself, unlike the host's, because it is a
// secret.
std::string CheckedKey(const std::string& given) {
    std::string key = trimmed(given);
    for (char c : key)
        if (!unreserved(c))
            throw ScoutSettingError(
                "the events key holds a character that does not belong in an address (letters, digits, - . _ ~)");
    return key;
}

// An option that is given wins even when empty: an empty `hostOption` is refused by CheckedHost,
// while an empty variable is passed over.
ScoutConfig LoadScoutConfig(const std::optional<std::string>& hostOption, const std::optional<std::string>& caOption) {
    ScoutConfig config;
    std::optional<std::string> host = hostOption;
    if (!host) host = environment("TOLVANE_EVENTS_HOST");
    if (!host) host = eng::io::Settings::instance().findText("eventsHost");
    config.host = CheckedHost(host.value_or(kDefaultEventsHost));

    auto key = environment("TOLVANE_EVENTS_KEY");
    config.key = CheckedKey(key ? *key : keyFromFile());

    auto ca = caOption ? caOption : environment("TOLVANE_EVENTS_CA");
    if (ca) config.caFile = *ca;
    return config;
}

}  // namespace VelkorUtilities
