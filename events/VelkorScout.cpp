/*
 * Turns string dictionaries into JSON event posts and returns a Task that later holds the status
 * and body of the answer. The progress methods fill gaps with empty strings through GetPayload,
 * while the direct ones throw MissingKey from directPayload; both end in PostRequest.
 * sendGameEvent puts a second Task on top, to mark a refused key before its caller sees the
 * result. The posts share one HttpClient, built on first use, dropped by Configure and rebuilt
 * when the key changes; its worker thread completes the tasks.
 */
#include "events/VelkorScout.h"

#include <initializer_list>
#include <mutex>
#include <utility>

#include "engine/core/log.h"
#include "events/ScoutSettings.h"

namespace VelkorUtilities {

// Part of the address and also the secret to hide in output. Configure sets it together with the
// rest of the config; code may also assign it directly, which client() notices at the next post.
std::string VelkorScoutGenerics::API_KEY;
const std::array<int, 2> VelkorScoutGenerics::NO_AUTH_STATUSES{401, 403};
Result VelkorScoutGenerics::initResponse;
VelkorScout* VelkorScout::_instance = nullptr;

namespace {

// Members are destroyed in reverse order, so `client` must stay last: its worker may still call
// consoleLine while it shuts down, and that needs `console` and `consoleMutex` alive.
struct Shared {
    // The log first, so that it outlives the client whose waiting posts
    // still write their lines at exit.
    Shared() { (void)eng::log::terminal(); }
    // Before the client, which writes console lines until it is gone.
    std::mutex consoleMutex;
    // Guarded by `consoleMutex`; may be empty, and then lines go to the log alone.
    VelkorScoutGenerics::Console console;
    // Held while Configure or client() swaps `config`, `client` and API_KEY. It is apart from
    // `consoleMutex`, so a worker writing a line need not wait for a client being built.
    std::mutex mutex;
    // Lets posts work before Configure is called: they go to the default host.
    ScoutConfig config{kDefaultEventsHost};
    std::unique_ptr<eng::io::HttpClient> client;
};

// Built on the first call, which C++ makes thread-safe, so it does not depend on the order in
// which other statics are set up.
Shared& shared() {
    static Shared s;
    return s;
}

// Runs on the caller's thread and on the client's worker. The console is called with
// `consoleMutex` held, so it must not call SetConsole or anything that writes a line here: the
// mutex is not recursive and the thread would block on itself.
void consoleLine(const std::string& line) {
    eng::log::info(line);
    Shared& s = shared();
    std::lock_guard lock(s.consoleMutex);
    if (s.console) s.console(line);
}

// The key goes in as the first secret, and client() relies on that place when it compares it with
// API_KEY. An empty key adds no entry.
std::unique_ptr<eng::io::HttpClient> makeClient(const ScoutConfig& config, const std::string& key) {
    eng::io::HttpSettings settings;
    settings.caFile = config.caFile;
    settings.connectTimeout = config.connectTimeout;
    settings.totalTimeout = config.totalTimeout;
    settings.queueLimit = config.queueLimit;
    if (!key.empty()) settings.secrets.push_back(key);
    return std::make_unique<eng::io::HttpClient>(std::move(settings));
}

// --- the direct family's members --------------------------------------------------------

enum class From { Data, Meta };

// One row of an event's layout: the value under `key` in the chosen dictionary goes out under
// `name`. The pointers are kept as they are, so they must point to text that outlives the row,
// such as string literals.
struct Member {
    From from;
    const char* name;  // in the payload
    const char* key;   // looked up in `data` or `metaData`
};

using Members = std::vector<Member>;

// With `key` left out, the same word serves for both: fromData("user") reads "user" and writes
// "user", while fromData("weapon_name", "weaponName") reads the second and writes the first.
Member fromData(const char* name, const char* key = nullptr) { return {From::Data, name, key ? key : name}; }
Member fromMeta(const char* name, const char* key = nullptr) { return {From::Meta, name, key ? key : name}; }

// The tails nest: C has the 4 server and game members, A adds the match for 5, and B adds the
// round for 6. A change to C therefore reaches the events that use A or B as well.
Members tailC() { return {fromMeta("server"), fromMeta("server_name"), fromMeta("game"), fromMeta("game_name")}; }
Members tailA() {
    Members m = tailC();
    m.push_back(fromMeta("match_uuid", "matchUUID"));
    return m;
}
Members tailB() {
    Members m = tailA();
    m.push_back(fromMeta("round_id", "roundID"));
    return m;
}

// Keeps the order of the parts. The direct methods store the outcome in a function static, so the
// joining is done once per method, at its first call.
Members join(std::initializer_list<Members> parts) {
    Members all;
    for (const Members& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A key that is absent throws MissingKey on the caller's thread before a request is made, so the
// direct methods can throw as well as return a failed Task. Keys beyond the listed members are
// ignored.
Payload directPayload(const char* type, const Members& members, const Dictionary& metaData, const Dictionary& data) {
    Payload payload = Payload::object();
    payload["type"] = type;
    for (const Member& m : members) {
        const Dictionary& from = m.from == From::Data ? data : metaData;
        auto it = from.find(m.key);
        if (it == from.end()) throw MissingKey(m.from == From::Data ? "data" : "metaData", m.key);
        payload[m.name] = it->second;
    }
    return payload;
}

}  // namespace

Payload DictionaryPayload(const Dictionary& values) {
    Payload payload = Payload::object();
    for (const auto& [k, v] : values) payload[k] = v;
    return payload;
}

// The base class is initialised first, so its message is put together from both strings before
// they are moved into the members. A typical text is: missing key "roundID" in metaData.
MissingKey::MissingKey(std::string dictionary, std::string key)
    : std::runtime_error("missing key \"" + key + "\" in " + dictionary),
      dictionary_(std::move(dictionary)),
      key_(std::move(key)) {}

// Flattens the payload so that its members go out as strings: 3 becomes "3", true becomes "true",
// and a nested object becomes its own JSON text inside a string. A null member throws, and
// PostRequest and sendGameEvent turn that into a failed Task.
std::string PayloadText(const Payload& payload) {
    Payload body = Payload::object();
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        if (it->is_null()) throw std::invalid_argument("the member \"" + it.key() + "\" has no value");
        // Strings are taken as they are, since dump() would put a second pair of quotes around
        // them.
        body[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    }
    // Invalid UTF-8 is replaced rather than refused: the event still goes.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// --- VelkorScoutGenerics ----------------------------------------------------------------

VelkorScoutGenerics::VelkorScoutGenerics() { consoleLine("VelkorScoutGenerics constructor"); }

// Takes the lock that consoleLine holds during its call, so once this returns no thread is still
// inside the old console and what it refers to can be released.
void VelkorScoutGenerics::SetConsole(Console console) {
    Shared& s = shared();
    std::lock_guard lock(s.consoleMutex);
    s.console = std::move(console);
}

// Settings are fixed when a client is made, so new ones take effect by dropping the old client;
// the next client() call builds its successor. References obtained from client() earlier are dead
// after this.
void VelkorScoutGenerics::Configure(const ScoutConfig& config) {
    std::unique_ptr<eng::io::HttpClient> old;
    {
        std::lock_guard lock(shared().mutex);
        shared().config = config;
        API_KEY = config.key;
        // The move leaves the shared pointer null, which is the sign for client() to build a new
        // one.
        old = std::move(shared().client);
    }
    // Outside the lock: its waiting posts may take their time at exit.
    old.reset();
}

const std::string& VelkorScoutGenerics::Host() { return shared().config.host; }

// Returns the shared client, making one if there is none or if API_KEY has changed since. With a
// client made for "k1" and API_KEY now "k2", the first secret differs and a client that hides "k2"
// takes over.
eng::io::HttpClient& VelkorScoutGenerics::client() {
    // Declared before the lock so that it is destroyed after it: a replaced client then shuts down
    // with the mutex already free.
    std::unique_ptr<eng::io::HttpClient> old;
    std::lock_guard lock(shared().mutex);
    Shared& s = shared();
    // A key set straight into API_KEY is a secret too.
    const auto& secrets = s.client ? s.client->settings().secrets : std::vector<std::string>{};
    // An empty key needs no hiding, so it is accepted with whatever client exists.
    const bool keyKnown = API_KEY.empty() || (!secrets.empty() && secrets.front() == API_KEY);
    if (!s.client || !keyKnown) {
        old = std::move(s.client);
        s.client = makeClient(s.config, API_KEY);
    }
    return *s.client;
}

// The key is the end of the path and is appended without escaping, which is why CheckedKey refuses
// characters that would need it. The text is made afresh for each post and so follows a changed
// key or host.
std::string VelkorScoutGenerics::GetSDKEventParserURL() { return Host() + kParserPath + API_KEY; }

// Returns without waiting for the answer. The returned Task and the copy in the callback share one
// state, so completing the copy on the worker is what the caller sees.
Task VelkorScoutGenerics::PostRequest(const std::string& url, const Payload& payload) {
    std::string body;
    try {
        body = PayloadText(payload);
    } catch (const std::invalid_argument& e) {
        // Nothing has been sent at this point; the caller learns of it in the same way as of a
        // failed transfer.
        return Task::failed(e.what());
    }
    eng::io::HttpClient& http = client();
    Task task;
    // The client's worker runs this, so the client outlives it; its
    // secrets are the key. Its errors come redacted already; the caller
    // gets the body as received, the line shows it with the key hidden.
    http.post(url, std::move(body)).whenDone([task, &http](const eng::io::Pending<eng::io::HttpResponse>& done) mutable {
        // Thrown here, nothing would complete the task: its waiter would wait for ever.
        try {
            const auto response = done.value();
            // Empty means that no answer came. An answer with status 403 or 500 is still an answer
            // and completes the task, so callers have to look at "status".
            if (!response) {
                task.fail(done.error());
                return;
            }
            // Completing comes last: a waiter then finds the console line already written, and an
            // exception from the earlier steps can still fail the open task.
            Result result = PostResult(response->status, response->body);
            consoleLine("response = " + ResponseLine(response->body, http.settings().secrets));
            task.complete(std::move(result));
        } catch (const std::exception& e) {
            task.fail(std::string("the reply could not be read: ") + e.what());
        }
    });
    return task;
}

// Stricter than GetPayload: a missing key gives a failed Task, with the text of MissingKey but
// without throwing. It expects "match_uuid" and "round_id" in `metaData`, where the direct methods
// read "matchUUID" and "roundID".
Task VelkorScoutGenerics::sendGameEvent(const Dictionary& metaData, const std::string& eventText,
                                        const Payload& payloadMeta) {
    std::string metaText;
    try {
        metaText = PayloadText(payloadMeta);
    } catch (const std::invalid_argument& e) {
        return Task::failed(e.what());
    }
    Payload payload = Payload::object();
    // Copies one entry under its own name. On false the payload is left half filled, which does no
    // harm because the caller returns at once and drops it.
    const auto take = [&](const char* name) {
        auto it = metaData.find(name);
        if (it == metaData.end()) return false;
        payload[name] = it->second;
        return true;
    };
    // Handled apart from the loop because it goes out under another name. The test must precede
    // at(), which would throw std::out_of_range for a missing key.
    if (!metaData.count("type")) return Task::failed(MissingKey("metaData", "type").what());
    payload["event_type"] = metaData.at("type");
    payload["message"] = eventText;
    for (const char* name : {"server", "server_name", "game", "game_name", "match_uuid", "round_id"})
        if (!take(name)) return Task::failed(MissingKey("metaData", name).what());
    // JSON text inside a JSON string. A `payloadMeta` with lap = 3 was flattened to {"lap":"3"};
    // PostRequest keeps that as a string and escapes its quotes in the outer body.
    payload["meta_data"] = metaText;

    // A task of its own, completed after the mark has been added; handing back PostRequest's task
    // would let the caller see the result without it.
    Task task;
    PostRequest(GetSDKEventParserURL(), payload).whenDone([task](const Task& posted) mutable {
        try {
            auto result = posted.value();
            if (!result) {
                task.fail(posted.error());
                return;
            }
            // A refused key still completes the task, with "message" added for 401 or 403, so
            // success of the task alone does not mean that the event was accepted.
            MarkKeyRefusal(*result, NO_AUTH_STATUSES);
            task.complete(std::move(*result));
        } catch (const std::exception& e) {
            task.fail(std::string("the reply could not be read: ") + e.what());
        }
    });
    return task;
}

// --- VelkorScout ------------------------------------------------------------------------

VelkorScout& VelkorScout::GetInstance() {
    // The constructor writes a console line, so the first call also sets up the shared state.
    if (!_instance) _instance = new VelkorScout();  // kept for the run
    return *_instance;
}

// Gives the progress events one fixed shape of 9 members: the type, these 7 and "meta_data". What
// `metaData` lacks goes out as an empty string, so an incomplete dictionary does not stop the
// event.
Payload VelkorScout::GetPayload(const std::string& eventType, const Dictionary& metaData,
                                const std::string& encodedData) {
    Payload payload = Payload::object();
    payload["event_type"] = eventType;
    for (const char* name : {"message", "server", "server_name", "game", "game_mode", "match_uuid", "round_id"}) {
        auto it = metaData.find(name);
        payload[name] = it == metaData.end() ? std::string() : it->second;
    }
    payload["meta_data"] = encodedData;
    return payload;
}

// A missing key or a failed transfer ends in the dropped task, unseen by the caller; use
// sendGameEvent where the outcome matters.
void VelkorScout::SendGameEvent(const Dictionary& metaData, const std::string& eventText, const Payload& payloadMeta) {
    // The client's worker does the waiting; the task is not kept.
    (void)sendGameEvent(metaData, eventText, payloadMeta);
}

// The progress methods differ in the type alone. `data` travels as JSON text in "meta_data", and
// since a Dictionary holds strings, PayloadText finds no null to throw on.
#define VELKOR_PROGRESS(method, type)                                                        \
    Task VelkorScout::method(const Dictionary& metaData, const Dictionary& data) {           \
        const Payload payload = GetPayload(type, metaData, PayloadText(DictionaryPayload(data))); \
        return PostRequest(GetSDKEventParserURL(), payload);                                 \
    }

VELKOR_PROGRESS(EnemyShot, "enemyShotEvent")
VELKOR_PROGRESS(HealthPackCollected, "healthPackCollectedEvent")
VELKOR_PROGRESS(PasswordOneGained, "passwordOneGainedEvent")
VELKOR_PROGRESS(PasswordTwoGained, "passwordTwoGainedEvent")
VELKOR_PROGRESS(InformantSecretGained, "informantSecretGainedEvent")
VELKOR_PROGRESS(BouncerOneRemoved, "bouncerOneRemovedEvent")
VELKOR_PROGRESS(BouncerTwoRemoved, "bouncerTwoRemovedEvent")
VELKOR_PROGRESS(EvidenceObtained, "evidenceObtainedEvent")
VELKOR_PROGRESS(RecordFound, "recordFoundEvent")
VELKOR_PROGRESS(GameSolved, "gameSolvedEvent")
#undef VELKOR_PROGRESS

#define VELKOR_DIRECT(method, type, ...)                                                        \
    Task VelkorScout::method(const Dictionary& metaData, const Dictionary& data) {              \
        static const Members members = join({__VA_ARGS__});                                     \
        return PostRequest(GetSDKEventParserURL(), directPayload(type, members, metaData, data)); \
    }

VELKOR_DIRECT(MapLoading, "mapLoading", {fromData("mapName")}, tailA())
VELKOR_DIRECT(MatchStarted, "matchStarted", {fromData("mapName")}, tailA())
VELKOR_DIRECT(PlayerPurchasedEvent, "gameStarted", {fromData("user"), fromData("weapon_name", "weaponName")}, tailB())
VELKOR_DIRECT(RoundEndEvent, "roundEnd",
              {fromData("winner_team", "winnerTeam"), fromData("win_message", "winMessage"), fromData("team_one", "teamOne"),
               fromData("team_one_score", "teamOneScore"), fromData("team_two", "teamTwo"),
               fromData("team_two_score", "teamTwoScore")},
              tailB())
VELKOR_DIRECT(MatchEndEvent, "matchEnd",
              {fromData("game_mode", "gameMode"), fromData("game_mode_log", "gameModeLog"), fromData("map_name", "mapName"),
               fromData("counter_terrorist_score", "counterTerroristScore"), fromData("terrorist_score", "terroristScore"),
               fromData("game_duration", "gameDuration")},
              tailB())
VELKOR_DIRECT(TeamSwitchedEvent, "teamSwitched",
              {fromData("player_name", "playerName"), fromData("user_steam_id", "userSteamId"), fromData("old_team", "oldTeam"),
               fromData("new_team", "newTeam")},
              tailA())
VELKOR_DIRECT(FunFacts, "funFacts",
              {fromData("username", "userName"), fromData("user_one_steam_id", "userOneSteamId"), fromData("value")}, tailA())
VELKOR_DIRECT(PlayerDisconnected, "playerDisconnected",
              {fromData("username", "userName"), fromData("user_steam_id", "userSteamId"), fromData("user_team", "userTeam"),
               fromData("disconnect_reason", "disconnectReason")},
              tailA())
VELKOR_DIRECT(PlayerTriggeredCSCGO, "playerTriggered",
              {fromData("username", "userName"), fromData("user_steam_id", "userSteamId"), fromData("user_team", "userTeam"),
               fromData("event")},
              tailC())
VELKOR_DIRECT(MatchStart, "matchStarted", {fromData("map_name", "mapName")}, tailA())
VELKOR_DIRECT(PlayerStartedGame, "gameStarted", {fromData("user")}, tailB())
VELKOR_DIRECT(LapPosition, "lapPostion",
              {fromData("user"), fromData("lap"), fromData("total_laps"), fromData("position"), fromData("total_positions")}, tailB())
VELKOR_DIRECT(RacePosition, "racePosition", {fromData("user"), fromData("position"), fromData("total_positions")}, tailB())
VELKOR_DIRECT(LapTime, "lapTime", {fromData("user"), fromData("current_lap"), fromData("total_laps"), fromData("lap_time")}, tailB())
VELKOR_DIRECT(RaceTime, "raceTime",
              {fromData("user"), fromData("total_laps"), fromData("race_time"), fromData("position"), fromData("total_positions")},
              tailB())
VELKOR_DIRECT(Damage, "gameStarted",
              {fromData("user"), fromData("current_lap"), fromData("laps"), fromData("position"), fromData("number_of_players")}, tailB())
VELKOR_DIRECT(PlayerExitedTheGame, "gameStopped", {fromData("user")}, tailB())
VELKOR_DIRECT(MatchCreated, "matchCreated", {fromData("map")}, tailB())
VELKOR_DIRECT(PlayerJoined, "playerEntered", {fromData("user")}, tailB())
VELKOR_DIRECT(PlayerCommittedSuicide, "playerDisconnected", {fromData("user")}, tailB(), {fromData("weapon")})
VELKOR_DIRECT(PlayerKilled, "kill",
              {fromData("user"), fromData("killed_user", "killedUser"), fromData("is_headshoot", "isHeadshoot")}, tailB(),
              {fromData("weapon")})
VELKOR_DIRECT(PlayerAttacked, "attack", {fromData("user"), fromData("injured_user")}, tailB(),
              {fromData("weapon"), fromData("damage")})
VELKOR_DIRECT(PlayerSelectedTeam, "teamSelected", {fromData("user")}, {fromMeta("nextTeam")}, tailB())
VELKOR_DIRECT(PlayerChangedName, "nameChanged", {fromData("user")}, {fromMeta("name", "newName")}, tailC())
#undef VELKOR_DIRECT

const std::vector<EventMethodEntry>& EventMethods() {
// Takes name and pointer from the same word, so the two cannot drift apart.
#define ENTRY(m) EventMethodEntry{#m, &VelkorScout::m}
    // Progress methods first, then the direct ones; a new method has to be added by hand to be
    // found here. Names tell the entries apart, types do not: MatchStarted and MatchStart both
    // post "matchStarted" and read "mapName", but write it as "mapName" and "map_name".
    static const std::vector<EventMethodEntry> methods{
        ENTRY(EnemyShot),          ENTRY(HealthPackCollected), ENTRY(PasswordOneGained),
        ENTRY(PasswordTwoGained),  ENTRY(InformantSecretGained), ENTRY(BouncerOneRemoved),
        ENTRY(BouncerTwoRemoved),  ENTRY(EvidenceObtained),    ENTRY(RecordFound),
        ENTRY(GameSolved),         ENTRY(MapLoading),          ENTRY(MatchStarted),
        ENTRY(PlayerPurchasedEvent), ENTRY(RoundEndEvent),     ENTRY(MatchEndEvent),
        ENTRY(TeamSwitchedEvent),  ENTRY(FunFacts),            ENTRY(PlayerDisconnected),
        ENTRY(PlayerTriggeredCSCGO), ENTRY(MatchStart),        ENTRY(PlayerStartedGame),
        ENTRY(LapPosition),        ENTRY(RacePosition),        ENTRY(LapTime),
        ENTRY(RaceTime),           ENTRY(Damage),              ENTRY(PlayerExitedTheGame),
        ENTRY(MatchCreated),       ENTRY(PlayerJoined),        ENTRY(PlayerCommittedSuicide),
        ENTRY(PlayerKilled),       ENTRY(PlayerAttacked),      ENTRY(PlayerSelectedTeam),
        ENTRY(PlayerChangedName),
    };
#undef ENTRY
    // The table is a function static, so references to its entries stay good for the run.
    return methods;
}

}  // namespace VelkorUtilities
