#pragma once
// The client of the outside event service: one JSON object per event, posted
// over HTTPS to the service's event parser. Nothing in the game calls it, and
// the progress hook does not forward to it.
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/http.h"
#include "engine/io/pending.h"
#include "events/ScoutResult.h"

namespace VelkorUtilities {

// Member name to value; every value travels as text. A null value has none.
using Payload = nlohmann::ordered_json;
using Task = eng::io::Pending<Result>;

// A key an event method needs is not in `metaData` or `data`: thrown by the
// call itself, before anything is sent.
class MissingKey : public std::runtime_error {
public:
    MissingKey(std::string dictionary, std::string key);
    const std::string& dictionary() const { return dictionary_; }
    const std::string& key() const { return key_; }

private:
    std::string dictionary_;
    std::string key_;
};

// Where and how events go. The host is scheme, name and port only.
struct ScoutConfig {
    std::string host;
    std::string key;
    std::string caFile;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{10000};
    size_t queueLimit = 64;
};

class VelkorScoutGenerics {
public:
    static inline const char* const kParserPath = "/v2/scout-supported-games/parse/";

    static std::string API_KEY;
    static const std::array<int, 2> NO_AUTH_STATUSES;
    std::vector<Task> taskArray;
    static Result initResponse;

    VelkorScoutGenerics();
    virtual ~VelkorScoutGenerics() = default;

    // Host, key and transport settings from now on; posts still waiting on the
    // old client are given its time at exit first.
    static void Configure(const ScoutConfig& config);
    static const std::string& Host();

    // The one client every request goes through (one worker, one connection
    // reused), created on first use. Its secrets always include API_KEY.
    static eng::io::HttpClient& client();

    // Where the console lines ("VelkorScoutGenerics constructor", "response =
    // ...") go besides the ordinary log: nowhere by default, so a game keeps
    // them in its log file; the command that sends an event by hand shows
    // them. Called on the client's worker too; an empty one stops it, once
    // any line it is writing is written.
    using Console = std::function<void(const std::string& line)>;
    static void SetConsole(Console console);

    static std::string GetSDKEventParserURL();
    static Task PostRequest(const std::string& url, const Payload& payload);
    static Task sendGameEvent(const Dictionary& metaData, const std::string& eventText, const Payload& payloadMeta);
};

class VelkorScout : public VelkorScoutGenerics {
public:
    static VelkorScout* _instance;

    static VelkorScout& GetInstance();
    static Payload GetPayload(const std::string& eventType, const Dictionary& metaData, const std::string& encodedData);
    // Queues the event and returns at once; its outcome is dropped.
    static void SendGameEvent(const Dictionary& metaData, const std::string& eventText, const Payload& payloadMeta);

    // Game progress, one per milestone of the progress hook.
    Task EnemyShot(const Dictionary& metaData, const Dictionary& data);
    Task HealthPackCollected(const Dictionary& metaData, const Dictionary& data);
    Task PasswordOneGained(const Dictionary& metaData, const Dictionary& data);
    Task PasswordTwoGained(const Dictionary& metaData, const Dictionary& data);
    Task InformantSecretGained(const Dictionary& metaData, const Dictionary& data);
    Task BouncerOneRemoved(const Dictionary& metaData, const Dictionary& data);
    Task BouncerTwoRemoved(const Dictionary& metaData, const Dictionary& data);
    Task EvidenceObtained(const Dictionary& metaData, const Dictionary& data);
    Task RecordFound(const Dictionary& metaData, const Dictionary& data);
    Task GameSolved(const Dictionary& metaData, const Dictionary& data);

    // Match events, each built member by member; a missing key throws MissingKey.
    Task MapLoading(const Dictionary& metaData, const Dictionary& data);
    Task MatchStarted(const Dictionary& metaData, const Dictionary& data);
    Task PlayerPurchasedEvent(const Dictionary& metaData, const Dictionary& data);
    Task RoundEndEvent(const Dictionary& metaData, const Dictionary& data);
    Task MatchEndEvent(const Dictionary& metaData, const Dictionary& data);
    Task TeamSwitchedEvent(const Dictionary& metaData, const Dictionary& data);
    Task FunFacts(const Dictionary& metaData, const Dictionary& data);
    Task PlayerDisconnected(const Dictionary& metaData, const Dictionary& data);
    Task PlayerTriggeredCSCGO(const Dictionary& metaData, const Dictionary& data);
    Task MatchStart(const Dictionary& metaData, const Dictionary& data);
    Task PlayerStartedGame(const Dictionary& metaData, const Dictionary& data);
    Task LapPosition(const Dictionary& metaData, const Dictionary& data);
    Task RacePosition(const Dictionary& metaData, const Dictionary& data);
    Task LapTime(const Dictionary& metaData, const Dictionary& data);
    Task RaceTime(const Dictionary& metaData, const Dictionary& data);
    Task Damage(const Dictionary& metaData, const Dictionary& data);
    Task PlayerExitedTheGame(const Dictionary& metaData, const Dictionary& data);
    Task MatchCreated(const Dictionary& metaData, const Dictionary& data);
    Task PlayerJoined(const Dictionary& metaData, const Dictionary& data);
    Task PlayerCommittedSuicide(const Dictionary& metaData, const Dictionary& data);
    Task PlayerKilled(const Dictionary& metaData, const Dictionary& data);
    Task PlayerAttacked(const Dictionary& metaData, const Dictionary& data);
    Task PlayerSelectedTeam(const Dictionary& metaData, const Dictionary& data);
    Task PlayerChangedName(const Dictionary& metaData, const Dictionary& data);
};

// Every event method by name, in the order of the two families, for the
// command that sends any of them by hand.
using EventMethod = Task (VelkorScout::*)(const Dictionary&, const Dictionary&);
struct EventMethodEntry {
    const char* name;
    EventMethod method;
};
const std::vector<EventMethodEntry>& EventMethods();

// `payload` as one JSON object of text members, in payload order; throws
// std::invalid_argument for a member without a value.
std::string PayloadText(const Payload& payload);
// A payload of the dictionary's entries, in its order.
Payload DictionaryPayload(const Dictionary& values);

}  // namespace VelkorUtilities
