/*
 * Turns one command line into one posted event and an exit status. The registration function binds
 * the options to a shared struct, and its callback hands that struct to the sender. The sender
 * checks the method name, the KEY=VALUE entries and the host before it loads any settings, so a
 * mistyped command stops early. It then configures the client, starts the event, waits for it and
 * prints the answer as one line of JSON. Messages about what went wrong go to the error stream,
 * which leaves the output stream with nothing but that JSON.
 */
#include "tools/events_commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "events/ScoutSettings.h"
#include "events/VelkorScout.h"

namespace tolvane {
namespace {

using namespace VelkorUtilities;

constexpr int kFailed = 1;
// For mistakes in the command line itself; bad stored settings, a missing key or a failed send
// give kFailed.
constexpr int kUsage = 2;
constexpr const char* kSendGameEvent = "sendGameEvent";

struct SendOptions {
    std::string method;
    std::vector<std::string> meta;
    std::vector<std::string> data;
    std::string text;
    // Optional, so that an option left out stays distinct from one given as an empty string.
    std::optional<std::string> host;
    std::optional<std::string> ca;
};

std::vector<std::string> methodNames() {
    std::vector<std::string> names;
    for (const auto& m : EventMethods()) names.emplace_back(m.name);
    // Added by hand because it is not called through the method table: it takes a text and a
    // payload as well.
    names.emplace_back(kSendGameEvent);
    return names;
}

// Levenshtein distance with case ignored, kept in a single row. "MapLoding" against "MapLoading"
// gives 1, for the one letter to insert; "gamesolved" against "GameSolved" gives 0.
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // The value up and to the left, saved before it is overwritten; the inner loop passes it
        // on through `above`.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "K=V" entries in the order given; false, with the bad entry, when one has no "=".
bool parseEntries(const std::vector<std::string>& entries, Dictionary& into, std::string& bad) {
    for (const std::string& e : entries) {
        // The first "=" splits, so "a=b=c" gives key "a" and value "b=c". "a=" gives an empty
        // value, while "=b" is refused for its empty key.
        const size_t eq = e.find('=');
        if (eq == std::string::npos || eq == 0) {
            bad = e;
            return false;
        }
        into[e.substr(0, eq)] = e.substr(eq + 1);
    }
    return true;
}

// For the command's life, standard error shows what a game's terminal would
// (the problems met in what was read) and the client's console lines, bare;
// the other lines stay in the log.
class CommandTerminal {
public:
    explicit CommandTerminal(std::ostream& err) : was_(eng::log::terminal()) {
        // Only the fullest setting is narrowed; a terminal already quieter stays as it is.
        if (was_ == eng::log::Terminal::Everything) eng::log::setTerminal(eng::log::Terminal::Problems);
        VelkorScoutGenerics::SetConsole([&err](const std::string& line) { err << line << "\n" << std::flush; });
    }
    ~CommandTerminal() {
        // The console function holds a reference to `err`, so it must not stay installed after the
        // command.
        VelkorScoutGenerics::SetConsole({});
        eng::log::setTerminal(was_);
    }
    CommandTerminal(const CommandTerminal&) = delete;
    CommandTerminal& operator=(const CommandTerminal&) = delete;

private:
    eng::log::Terminal was_;
};

int send(const SendOptions& o, std::ostream& out, std::ostream& err) {
    // Declared first, so it covers the loading of settings too and is undone on every return.
    const CommandTerminal terminal(err);
    const auto& methods = EventMethods();
    const auto known = std::find_if(methods.begin(), methods.end(), [&](const auto& m) { return o.method == m.name; });
    if (known == methods.end() && o.method != kSendGameEvent) {
        const std::string alike = eventMethodNamedAlike(o.method);
        err << "tolvane: unknown event method " << eng::log::quoted(o.method)
            << (alike.empty() ? std::string("; see events send --help for the names")
                              : "; did you mean \"" + alike + "\"?")
            << "\n";
        return kUsage;
    }
    Dictionary metaData, data;
    std::string bad;
    if (!parseEntries(o.meta, metaData, bad) || !parseEntries(o.data, data, bad)) {
        err << "tolvane: --meta and --data want KEY=VALUE, not " << eng::log::quoted(bad) << "\n";
        return kUsage;
    }
    // Checked on its own so that a bad --host counts as a usage error; the same exception from the
    // loading below gives kFailed.
    if (o.host) {
        try {
            (void)CheckedHost(*o.host);
        } catch (const ScoutSettingError& e) {
            err << "tolvane: " << eng::log::oneLine(e.what()) << "\n";
            return kUsage;
        }
    }
    ScoutConfig config;
    try {
        config = LoadScoutConfig(o.host, o.ca);
    } catch (const ScoutSettingError& e) {
        err << "tolvane: " << eng::log::oneLine(e.what()) << "\n";
        return kFailed;
    }
    VelkorScoutGenerics::Configure(config);

    VelkorScout& scout = VelkorScout::GetInstance();
    Task task;
    try {
        // Table methods take both dictionaries and ignore --text; only sendGameEvent reads it.
        if (known != methods.end()) {
            task = (scout.*(known->method))(metaData, data);
        } else {
            task = VelkorScoutGenerics::sendGameEvent(metaData, o.text, DictionaryPayload(data));
        }
    } catch (const MissingKey& e) {
        err << "tolvane: " << e.what() << "\n";
        return kFailed;
    }
    // Bounded by the client's own time limits.
    task.wait();
    const auto result = task.value();
    if (!result) {
        err << "tolvane: the event was not sent: " << eng::log::oneLine(task.error()) << "\n";
        return kFailed;
    }
    // The result keeps the body as received; what is printed hides the key
    // in any form the service echoed it.
    nlohmann::ordered_json shown = nlohmann::ordered_json::object();
    // Fixed names give a fixed key order; one the result lacks is left out.
    for (const char* name : {"status", "response", "message"}) {
        auto it = result->find(name);
        if (it != result->end()) shown[name] = VelkorScoutGenerics::client().redact(it->second);
    }
    // Bytes that are not valid UTF-8 are replaced, since dump would otherwise throw on them.
    out << shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    out.flush();
    // Tested after the flush, so a write that fails only then still gives a failing status.
    return out ? 0 : kFailed;
}

}  // namespace

std::string eventMethodNamedAlike(std::string_view name) {
    std::string best;
    size_t bestDistance = 4;  // more letters off than this is another word
    for (const std::string& known : methodNames()) {
        const size_t d = editDistance(name, known);
        // Strictly less, so at most 3 edits pass and a tie keeps the earlier name. "MapLoad" is 3
        // from "MapLoading" and still finds it.
        if (d < bestDistance) {
            best = known;
            bestDistance = d;
        }
    }
    return best;
}

void addEventsCommands(CLI::App& app, int& exitCode, std::ostream& out, std::ostream& err) {
    CLI::App* events = app.add_subcommand("events", "Post events to the outside event service");
    events->require_subcommand(1);
    CLI::App* sendCmd = events->add_subcommand(
        "send", "Post one event and print the service's answer as JSON (status, response, message)");
    auto o = std::make_shared<SendOptions>();
    sendCmd->add_option("METHOD", o->method, "an event method, such as GameSolved or MapLoading, or sendGameEvent")
        ->required();
    sendCmd->add_option("--meta", o->meta, "a metaData entry, KEY=VALUE (repeatable)");
    sendCmd->add_option("--data", o->data, "a data entry, KEY=VALUE (repeatable; payloadMeta of sendGameEvent)");
    sendCmd->add_option("--text", o->text, "the eventText of sendGameEvent");
    sendCmd->add_option("--host", o->host, "https://NAME[:PORT] of the service (default $TOLVANE_EVENTS_HOST, "
                                           "then eventsHost in settings.json)");
    sendCmd->add_option("--ca", o->ca, "a CA bundle to trust instead of the system's (default $TOLVANE_EVENTS_CA)");
    // The callback's copy of `o` keeps the bound fields alive until parsing, long after this
    // function returns.
    sendCmd->callback([o, &exitCode, &out, &err] { exitCode = send(*o, out, err); });
}

}  // namespace tolvane
