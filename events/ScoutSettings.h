#pragma once
// Where the event client sends to and with which key: the command line, then
// the environment, then the player's config folder, then the defaults.
#include <optional>
#include <stdexcept>
#include <string>

#include "events/VelkorScout.h"

namespace VelkorUtilities {

// A setting that cannot be used; what() is one line for the terminal.
class ScoutSettingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kDefaultEventsHost = "https://scout.velkor.example";

// The host: `hostOption`, else $TOLVANE_EVENTS_HOST, else "eventsHost" in the
// settings file, else the default. The key: $TOLVANE_EVENTS_KEY, else the
// file events.key in the config folder, else empty. The CA bundle: `caOption`,
// else $TOLVANE_EVENTS_CA, else the system's.
ScoutConfig LoadScoutConfig(const std::optional<std::string>& hostOption = std::nullopt,
                            const std::optional<std::string>& caOption = std::nullopt);

// "https://name[:port]", a trailing "/" dropped; anything else is refused.
std::string CheckedHost(const std::string& host);
// Trimmed; refused when it holds a character an address path cannot carry as is.
std::string CheckedKey(const std::string& key);

}  // namespace VelkorUtilities
