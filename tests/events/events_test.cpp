// The event client against a local HTTPS server, its settings, and the
// command that sends one event by hand.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/core/log.h"
#include "engine/io/settings.h"
#include "events/ScoutSettings.h"
#include "events/VelkorScout.h"
#include "tests/support/env_guard.h"
#include "tests/support/https_server.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"
#include "tools/events_commands.h"

using namespace std::chrono_literals;
using namespace VelkorUtilities;
using testing_support::EnvGuard;
using testing_support::HttpsServer;
using testing_support::Reply;
using testing_support::TempDir;

namespace {

// Mixes upper and lower case with a hyphen and an underscore. The echo test depends on that, as it
// sends the key back in other letter cases and percent-encoded.
constexpr const char* kKey = "k3y-Sekr1t_42";
// The key is appended directly, so the trailing slash has to stay.
const std::string kPath = "/v2/scout-supported-games/parse/";

// Holds the match and round ids under two spellings with different values, so a body shows which
// spelling an event read: m-7 comes from match_uuid, M-UUID from matchUUID.
const Dictionary kMeta{{"type", "gameEvent"},     {"message", "case closed"}, {"server", "srv-1"},
                       {"server_name", "Vault"},  {"game", "tolvane"},        {"game_name", "Tolvane"},
                       {"game_mode", "story"},    {"match_uuid", "m-7"},      {"round_id", "r-2"},
                       {"matchUUID", "M-UUID"},   {"roundID", "R-ID"},        {"nextTeam", "blue"},
                       {"newName", "Nora"}};

class Events : public ::testing::Test {
protected:
    void SetUp() override { configure(); }
    // The configuration is static and outlives the fixture. Without this reset later tests would
    // keep pointing at a local server that is gone.
    void TearDown() override { VelkorScoutGenerics::Configure({kDefaultEventsHost}); }

    // Fills in whatever the test left empty: the local server, its certificate file and the test
    // key. As an empty caFile means "use the server's", "-" stands for none at all. An empty key
    // cannot be requested through this helper, since it is replaced by kKey.
    void configure(ScoutConfig c = {}) {
        if (c.host.empty()) c.host = "https://127.0.0.1:" + std::to_string(server.port());
        if (c.caFile == "-")
            c.caFile.clear();
        else if (c.caFile.empty())
            c.caFile = server.caFile().string();
        if (c.key.empty()) c.key = kKey;
        VelkorScoutGenerics::Configure(c);
    }

    // Expects the task to finish without an error, whatever the HTTP status was. The fallback to
    // an empty Result avoids an exception on a missing value, though a later at() on it would
    // still throw.
    static Result resultOf(const Task& t) {
        EXPECT_TRUE(t.waitFor(15s));
        EXPECT_EQ(t.error(), "");
        return t.value().value_or(Result{});
    }
    // Passing 0ms for within demands that the task has already failed when it is handed over.
    static std::string failureOf(const Task& t, std::chrono::milliseconds within = 15s) {
        EXPECT_TRUE(t.waitFor(within));
        EXPECT_FALSE(t.value().has_value());
        return t.error();
    }

    // Every line written, and every answer's text, holds the key only as "***".
    void expectNoKeyIn(const eng::log::Capture& cap) const {
        for (const auto& line : cap.texts()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }

    HttpsServer server;
    // Fetched anew for each test. The instance is shared by the process and one of the command
    // tests deletes it, so a reference kept across tests could dangle.
    VelkorScout& scout = VelkorScout::GetInstance();
};

}  // namespace

// --- the wire ------------------------------------------------------------------------------

TEST_F(Events, AProgressEventIsOneFlatObjectOfStringsWithTheDataAsJsonText) {
    server.setReply({200, "{\"ok\":true}"});
    eng::log::Capture cap;
    // The data dictionary does not become members of the body; it is serialized to JSON first and
    // travels as the string value of meta_data, which is why its quotes appear escaped.
    const Result r = resultOf(scout.GameSolved(kMeta, {{"score", "3"}, {"clues", "7"}}));
    EXPECT_EQ(r, (Result{{"status", "200"}, {"response", "{\"ok\":true}"}}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, kPath + kKey);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
    // The full list of headers, so anything an HTTP library adds by itself would fail here.
    EXPECT_EQ(requests[0].headerNames(), (std::vector<std::string>{"content-length", "content-type", "host"}));
    // The adjacent raw literals join into one string without separators. The ids come from the
    // snake_case keys, and game_name is left out although kMeta has it.
    EXPECT_EQ(requests[0].body,
              R"({"event_type":"gameSolvedEvent","message":"case closed","server":"srv-1","server_name":"Vault",)"
              R"("game":"tolvane","game_mode":"story","match_uuid":"m-7","round_id":"r-2",)"
              R"("meta_data":"{\"score\":\"3\",\"clues\":\"7\"}"})");
    // Compares the whole list of lines, so the request leaves no line of its own and the address
    // with the key in it is not logged.
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"response = {\"ok\":true}"}));
}

// Unlike progress events, these have no meta_data member: each value sits at the top level. Keys
// are renamed on the way, killedUser to killed_user and isHeadshoot to is_headshoot. The ids come
// from the camelCase keys, and weapon follows the block taken from metaData although it is read
// from data.
TEST_F(Events, ADirectEventTakesItsMembersFromDataThenMetaDataInTheTablesOrder) {
    const Dictionary data{{"user", "Vito"}, {"killedUser", "Sal"}, {"isHeadshoot", "1"}, {"weapon", "tommy gun"}};
    resultOf(scout.PlayerKilled(kMeta, data));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, kPath + kKey);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(requests[0].body,
              R"({"type":"kill","user":"Vito","killed_user":"Sal","is_headshoot":"1","server":"srv-1",)"
              R"("server_name":"Vault","game":"tolvane","game_name":"Tolvane","match_uuid":"M-UUID",)"
              R"("round_id":"R-ID","weapon":"tommy gun"})");
}

// The rows whose type text or member order is not the pattern of the others.
TEST_F(Events, TheOddRowsKeepTheirTypesAndOrder) {
    // Holds the keys for all the rows at once, so that none fails for a missing one; each event
    // picks what it needs.
    const Dictionary data{{"user", "u"},       {"lap", "2"},      {"total_laps", "5"},        {"position", "1"},
                          {"total_positions", "8"}, {"current_lap", "2"}, {"laps", "5"}, {"number_of_players", "8"},
                          {"injured_user", "v"}, {"weapon", "w"},   {"damage", "40"},          {"map", "docks"}};
    struct Row {
        EventMethod method;
        // The first entry is the value of "type"; the others are the names of the remaining
        // members in the order they are sent.
        std::vector<std::string> members;
    };
    // The block of metaData members that most rows share. PlayerChangedName has no ids, so its row
    // is written out in full.
    const std::vector<std::string> tailB{"server", "server_name", "game", "game_name", "match_uuid", "round_id"};
    auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail,
                   std::vector<std::string> after = {}) {
        head.insert(head.end(), tail.begin(), tail.end());
        head.insert(head.end(), after.begin(), after.end());
        return head;
    };
    // The type strings are matched letter for letter as sent on the wire, and several do not
    // follow from the method's name: PlayerJoined sends playerEntered and Damage sends
    // gameStarted.
    const std::vector<Row> rows{
        {&VelkorScout::LapPosition, with({"lapPostion", "user", "lap", "total_laps", "position", "total_positions"}, tailB)},
        {&VelkorScout::Damage, with({"gameStarted", "user", "current_lap", "laps", "position", "number_of_players"}, tailB)},
        {&VelkorScout::PlayerStartedGame, with({"gameStarted", "user"}, tailB)},
        {&VelkorScout::PlayerJoined, with({"playerEntered", "user"}, tailB)},
        {&VelkorScout::PlayerCommittedSuicide, with({"playerDisconnected", "user"}, tailB, {"weapon"})},
        {&VelkorScout::PlayerAttacked, with({"attack", "user", "injured_user"}, tailB, {"weapon", "damage"})},
        {&VelkorScout::PlayerSelectedTeam, with({"teamSelected", "user", "nextTeam"}, tailB)},
        {&VelkorScout::PlayerChangedName, {"nameChanged", "user", "name", "server", "server_name", "game", "game_name"}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].members.front());
        // Waits for the answer before the requests are counted, so the row's request has arrived
        // and is the last in the list.
        resultOf((VelkorScout::GetInstance().*rows[i].method)(kMeta, data));
        ASSERT_EQ(server.requests().size(), i + 1);
        // An ordered_json keeps the members as received. The default json type sorts them by name
        // and would hide a wrong order.
        const auto body = nlohmann::ordered_json::parse(server.requests()[i].body);
        // Puts the type in front wherever it stood in the body, so its own position is not checked
        // here.
        std::vector<std::string> got{body["type"].get<std::string>()};
        for (const auto& [k, v] : body.items()) {
            EXPECT_TRUE(v.is_string()) << k;
            if (k != "type") got.push_back(k);
        }
        EXPECT_EQ(got, rows[i].members);
    }
    // The last row is PlayerChangedName, whose name member is filled from newName in the metaData.
    EXPECT_EQ(nlohmann::json::parse(server.requests().back().body)["name"], "Nora");
}

TEST_F(Events, TheCommandKnowsAllThirtyFourMethodsInTheTablesOrder) {
    // Fatal on a mismatch, so the fixed index below stays within the table.
    ASSERT_EQ(EventMethods().size(), 34u);
    EXPECT_STREQ(EventMethods().front().name, "EnemyShot");
    EXPECT_STREQ(EventMethods()[9].name, "GameSolved");
    EXPECT_STREQ(EventMethods().back().name, "PlayerChangedName");
}

// Missing metadata becomes an empty string here instead of raising MissingKey as the direct events
// do. The last argument is passed through as it is and is not parsed.
TEST(EventPayload, GetPayloadWithEmptyMetaDataHoldsSevenEmptyStrings) {
    const Payload p = VelkorScout::GetPayload("recordFoundEvent", {}, "{}");
    EXPECT_EQ(p.dump(), R"({"event_type":"recordFoundEvent","message":"","server":"","server_name":"","game":"",)"
                        R"("game_mode":"","match_uuid":"","round_id":"","meta_data":"{}"})");
}

// Numbers and booleans become strings, 3 turning into "3", while strings keep their text without a
// second pair of quotes. Null has no text form and throws rather than being sent as an empty
// value.
TEST(EventPayload, EveryValueTravelsAsTextAndAValuelessOneIsRefused) {
    Payload p = Payload::object();
    p["score"] = 3;
    p["won"] = true;
    p["name"] = "Nora";
    EXPECT_EQ(PayloadText(p), R"({"score":"3","won":"true","name":"Nora"})");
    p["nothing"] = nullptr;
    EXPECT_THROW(PayloadText(p), std::invalid_argument);
}

TEST(EventPayload, TheResponseLineShowsFiveHundredCharactersWithControlsEscaped) {
    EXPECT_EQ(ResponseLine("a\nb\tc\x1b"), "a\\nb\\tc\\x1B");
    // The limit counts characters, not bytes: 499 x and the two-byte accented letter make 500
    // characters in 501 bytes, and "yz" is cut. A cut by bytes would split the letter.
    const std::string accented = std::string(499, 'x') + "\xc3\xa9" + "yz";
    EXPECT_EQ(ResponseLine(accented), std::string(499, 'x') + "\xc3\xa9");
    EXPECT_EQ(ResponseLine(std::string(2000, 'q')).size(), 500u);
    // Bytes that continue no character are characters of their own, so a body of them is cut too.
    EXPECT_EQ(ResponseLine(std::string(2000, '\x80')).size(), 500u);
    // The first three bytes are one character and the stray 0x80 is another, which leaves room for
    // 498 of the 600 q: 502 bytes in all.
    EXPECT_EQ(ResponseLine("\xe2\x82\xac\x80" + std::string(600, 'q')).size(), 3u + 1u + 498u);
}

// --- statuses and failures -------------------------------------------------------------------

TEST_F(Events, OnlySendGameEventNamesAMissingOrWrongKeyOn401And403) {
    const Payload payloadMeta = {{"score", 3}};
    for (int status : {200, 401, 403, 500}) {
        SCOPED_TRACE(status);
        const std::string body = "body " + std::to_string(status);
        server.setReply({status, body, "text/plain"});
        // An HTTP error status is still a completed task with a Result, not a failure. The body
        // and the status come back unchanged, and the extra "message" entry is added on top for
        // 401 and 403.
        const Result sent = resultOf(VelkorScoutGenerics::sendGameEvent(kMeta, "hello", payloadMeta));
        EXPECT_EQ(sent.at("status"), std::to_string(status));
        EXPECT_EQ(sent.at("response"), body);
        const bool noAuth = status == 401 || status == 403;
        EXPECT_EQ(sent.count("message") ? sent.at("message") : "", noAuth ? "EMPTY_OR_INVALID_API_KEY" : "");
        const Result progress = resultOf(scout.EnemyShot(kMeta, {}));
        EXPECT_EQ(progress.at("status"), std::to_string(status));
        EXPECT_EQ(progress.count("message"), 0u);
    }
    // The first request is the one sent for status 200. Its message is the argument "hello" and
    // not the "case closed" in kMeta, while the event type is taken from the type entry there. The
    // number 3 has become the text "3".
    EXPECT_EQ(server.requests()[0].body,
              R"({"event_type":"gameEvent","message":"hello","server":"srv-1","server_name":"Vault",)"
              R"("game":"tolvane","game_name":"Tolvane","match_uuid":"m-7","round_id":"r-2",)"
              R"("meta_data":"{\"score\":\"3\"}"})");
}

// Direct events throw from the call itself, whereas sendGameEvent returns a task that has already
// failed. In both cases nothing may reach the server, so the check for no requests comes before
// the two calls that do succeed.
TEST_F(Events, AMissingKeyFailsBeforeAnythingIsSent) {
    Dictionary noUuid = kMeta;
    noUuid.erase("matchUUID");
    const Dictionary data{{"userName", "u"}, {"userSteamId", "1"}, {"userTeam", "t"}, {"event", "e"}, {"user", "u"},
                          {"mapName", "docks"}};
    EXPECT_THROW(scout.MapLoading(noUuid, data), MissingKey);
    EXPECT_THROW(scout.MapLoading(kMeta, {}), MissingKey);
    // Caught by hand because the test looks at the exception's fields, which say which dictionary
    // lacked which key.
    try {
        scout.PlayerJoined(noUuid, data);
        ADD_FAILURE() << "no throw";
    } catch (const MissingKey& e) {
        EXPECT_EQ(e.dictionary(), "metaData");
        EXPECT_EQ(e.key(), "matchUUID");
    }
    for (const char* name : {"type", "round_id"}) {
        Dictionary lacking = kMeta;
        lacking.erase(name);
        const std::string why = failureOf(VelkorScoutGenerics::sendGameEvent(lacking, "x", Payload::object()), 0ms);
        EXPECT_NE(why.find(name), std::string::npos) << why;
    }
    EXPECT_TRUE(server.requests().empty());
    // The two that never read matchUUID still go.
    resultOf(scout.PlayerTriggeredCSCGO(noUuid, data));
    resultOf(scout.PlayerChangedName(noUuid, data));
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(Events, AnUntrustedCertificateIsRefusedAndTheKeyShowsInNoError) {
    // Leaves the client without the server's certificate file, so the TLS handshake fails. The key
    // is part of the path, which is sent after the handshake, so a refusal there also means that
    // the key did not go out.
    configure({.caFile = "-"});
    eng::log::Capture cap;
    const std::string why = failureOf(scout.RecordFound(kMeta, {}));
    EXPECT_NE(why, "");
    EXPECT_EQ(why.find(kKey), std::string::npos) << why;
    EXPECT_TRUE(server.requests().empty());
    expectNoKeyIn(cap);
}

TEST_F(Events, AServerThatNeverAnswersFailsWithinTheTimeout) {
    // Connecting succeeds, so it is the total limit of 600ms that ends the request, long before
    // the reply due after 60s. The 3s bound leaves slow machines some room.
    configure({.connectTimeout = 300ms, .totalTimeout = 600ms});
    server.setReply({200, "late", "text/plain", 60s});
    const auto start = std::chrono::steady_clock::now();
    failureOf(scout.EvidenceObtained(kMeta, {}), 5s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

// While one request is on the wire, three more are queued with room for two. The third pushes out
// waiting[0], which fails, and the other two are sent: 1 + 2 = 3 requests. Returning within 200ms
// shows that the call did not wait for an answer that takes 400ms.
TEST_F(Events, SendGameEventReturnsAtOnceAndAFullQueueDropsTheOldestWaiting) {
    configure({.queueLimit = 2});
    server.setReply({200, "slow", "text/plain", 400ms});
    eng::log::Capture cap;
    const auto start = std::chrono::steady_clock::now();
    VelkorScout::SendGameEvent(kMeta, "one", Payload::object());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    // Without this wait the first event might still be in the queue and be the one that is
    // dropped.
    ASSERT_TRUE(server.waitForRequests(1, 5s));  // the first is on the wire, the rest wait
    std::vector<Task> waiting;
    for (int i = 0; i < 3; ++i) waiting.push_back(VelkorScoutGenerics::sendGameEvent(kMeta, "n", Payload::object()));
    EXPECT_NE(failureOf(waiting[0], 1s), "");
    resultOf(waiting[1]);
    resultOf(waiting[2]);
    EXPECT_EQ(cap.count("dropped"), 1);
    EXPECT_EQ(server.requests().size(), 3u);
}

// The caller gets the body as the service sent it; only the line shows the
// key hidden, in whatever form the service echoed it.
TEST_F(Events, TheKeyIsInTheAddressAndTheAnswerButInNoLine) {
    // The forms differ from the key in letter case, in percent-encoding of some characters, or in
    // encoding of all of them. Each has to be recognised and shown as *** in the line.
    struct Echo {
        std::string body, line;
    } echoes[] = {
        {std::string("unknown key ") + kKey, "unknown key ***"},
        {"unknown key K3Y-SEKR1T_42", "unknown key ***"},
        {"{\"key\":\"k3y-sekr1t_42\"}", "{\"key\":\"***\"}"},
        {"/parse/k3y%2DSekr1t%5f42 or %6B%33%79%2D%53%65%6B%72%31%74%5F%34%32", "/parse/*** or ***"},
    };
    for (const Echo& e : echoes) {
        SCOPED_TRACE(e.body);
        server.setReply({401, e.body, "text/plain"});
        // Created inside the loop, so each comparison sees the line of its own request and no
        // earlier one.
        eng::log::Capture cap;
        const Result r = resultOf(VelkorScoutGenerics::sendGameEvent(kMeta, "x", Payload::object()));
        EXPECT_EQ(r.at("response"), e.body);
        EXPECT_EQ(cap.texts(), (std::vector<std::string>{"response = " + e.line}));
    }
    EXPECT_EQ(server.requests().at(0).path, kPath + kKey);
    // A key that is a common word leaves the answer alone, too.
    configure({.key = "ok"});
    server.setReply({200, "{\"ok\":true}"});
    eng::log::Capture cap;
    EXPECT_EQ(resultOf(scout.GameSolved(kMeta, {})).at("response"), "{\"ok\":true}");
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"response = {\"***\":true}"}));
    // A key set straight into the field is kept out of the lines as well.
    VelkorScoutGenerics::API_KEY = "an0ther-key";
    server.setReply({200, "an0ther-key", "text/plain"});
    EXPECT_EQ(resultOf(scout.GameSolved(kMeta, {})).at("response"), "an0ther-key");
    EXPECT_EQ(cap.texts().back(), "response = ***");
    EXPECT_EQ(server.requests().back().path, kPath + "an0ther-key");
}

// --- settings --------------------------------------------------------------------------------

class EventSettings : public ::testing::Test {
protected:
    // Starts from a known state: a temporary configuration directory, none of the three event
    // variables set, and the shared Settings object pointed at a file that does not exist yet.
    // Values from the developer's own environment would otherwise decide the results.
    EventSettings() {
        env.set("TOLVANE_CONFIG_DIR", dir.str());
        for (const char* name : {"TOLVANE_EVENTS_HOST", "TOLVANE_EVENTS_KEY", "TOLVANE_EVENTS_CA"})
            env.set(name, std::nullopt);
        eng::io::Settings::instance().useFile(dir / "settings.json");
    }
    ~EventSettings() override { eng::io::Settings::instance().useFile(saved); }

    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the mode changes. Using chmod sets the mode exactly, whatever the umask. The default of 0600
    // suits the key file, which is refused when others can read it.
    void write(const std::string& name, const std::string& text, mode_t mode = 0600) {
        std::ofstream(dir / name) << text;
        ::chmod((dir / name).c_str(), mode);
    }

    TempDir dir;
    EnvGuard env;
    // Initialized before the constructor's body switches the file, so it holds the original path
    // that the destructor puts back.
    std::filesystem::path saved = eng::io::Settings::instance().file();
};

TEST_F(EventSettings, TheHostComesFromTheOptionThenTheEnvironmentThenTheSettingsFile) {
    EXPECT_EQ(LoadScoutConfig().host, kDefaultEventsHost);
    write("settings.json", R"({"mastervolume": 0.5, "eventsHost": "https://file.example:8443/"})");
    // Called again because the file was written after the constructor had selected it.
    eng::io::Settings::instance().useFile(dir / "settings.json");
    // The trailing slash is removed, so a path can be appended without doubling it.
    EXPECT_EQ(LoadScoutConfig().host, "https://file.example:8443");
    EXPECT_EQ(eng::io::Settings::instance().getFloat("mastervolume"), 0.5f) << "the numbers still read";
    env.set("TOLVANE_EVENTS_HOST", "https://env.example");
    EXPECT_EQ(LoadScoutConfig().host, "https://env.example");
    EXPECT_EQ(LoadScoutConfig(std::string("https://127.0.0.1:9")).host, "https://127.0.0.1:9");
    // Loading returns a configuration without applying it, so the client's host has not moved.
    EXPECT_EQ(VelkorScoutGenerics::Host(), kDefaultEventsHost);
    for (const char* bad : {"http://127.0.0.1:9", "127.0.0.1", "https://a/b", "https://", "https://a\nb",
                            "https://a\r\nb:1", "https://a\tb", "http://a\nb"}) {
        try {
            LoadScoutConfig(std::string(bad));
            ADD_FAILURE() << "no refusal of " << bad;
        } catch (const ScoutSettingError& e) {
            // The refusal quotes the rejected host, so line breaks inside it must not come through
            // and split the message.
            EXPECT_EQ(std::string(e.what()).find_first_of("\r\n"), std::string::npos) << e.what();
        }
    }
}

// The variable wins over the file without the file being judged: events.key still has mode 0644
// when "from-env" is accepted. The key becomes part of the address, so characters that would end
// or alter the path, such as a slash, a question mark or a percent sign, are refused, as are
// spaces and non-ASCII bytes.
TEST_F(EventSettings, TheKeyIsTrimmedAndRefusedWhenOthersCanReadItOrItDoesNotFitAnAddress) {
    EXPECT_EQ(LoadScoutConfig().key, "");
    write("events.key", "  abc-DEF_1.2~\n");
    EXPECT_EQ(LoadScoutConfig().key, "abc-DEF_1.2~");
    write("events.key", "abc\n", 0644);
    try {
        LoadScoutConfig();
        ADD_FAILURE() << "no refusal";
    } catch (const ScoutSettingError& e) {
        EXPECT_NE(std::string(e.what()).find("events.key"), std::string::npos) << e.what();
    }
    env.set("TOLVANE_EVENTS_KEY", " from-env ");
    EXPECT_EQ(LoadScoutConfig().key, "from-env");
    for (const char* bad : {"a/b", "a b", "a?b", "k%41", "k\xc3\xa9"}) {
        env.set("TOLVANE_EVENTS_KEY", bad);
        EXPECT_THROW(LoadScoutConfig(), ScoutSettingError) << bad;
    }
}

// Neither path is created here; loading passes the name on without opening the file.
TEST_F(EventSettings, TheCaBundleComesFromTheOptionThenTheEnvironment) {
    EXPECT_EQ(LoadScoutConfig().caFile, "");
    env.set("TOLVANE_EVENTS_CA", "/env/ca.pem");
    EXPECT_EQ(LoadScoutConfig().caFile, "/env/ca.pem");
    EXPECT_EQ(LoadScoutConfig(std::nullopt, std::string("/opt/ca.pem")).caFile, "/opt/ca.pem");
}

// --- the command -----------------------------------------------------------------------------

class EventsCommand : public EventSettings {
protected:
    // Runs `tolvane events send <args...>` as main() does; returns the exit status.
    int run(std::vector<std::string> args) {
        // Clears both streams first, so what a test reads afterwards belongs to the latest run
        // alone.
        out.str("");
        err.str("");
        args.insert(args.begin(), {"events", "send"});
        return testing_support::runTool(
            [this](CLI::App& app, int& exitCode) { tolvane::addEventsCommands(app, exitCode, out, err); },
            std::move(args), out, err);
    }
    std::string host() const { return "https://127.0.0.1:" + std::to_string(server.port()); }
    // Standard error without the client's constructor line, which the first
    // event method called in a run writes.
    std::string refusal() const {
        const std::string constructed = "VelkorScoutGenerics constructor\n";
        std::string said = err.str();
        // Erases the line only when the text begins with it, since a run that finds the client
        // already constructed does not print it.
        if (said.rfind(constructed, 0) == 0) said.erase(0, constructed.size());
        return said;
    }
    void TearDown() override { VelkorScoutGenerics::Configure({kDefaultEventsHost}); }

    HttpsServer server;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(EventsCommand, SendsTheEventAndPrintsTheAnswerForAnyStatus) {
    env.set("TOLVANE_EVENTS_KEY", kKey);
    server.setReply({403, "who are you, " + std::string(kKey) + " (K3Y%2DSEKR1T%5F42)?", "text/plain"});
    // A first client in this run, so that its constructor line is written.
    delete VelkorScout::_instance;
    // Has to follow the delete, or GetInstance would hand out the freed object instead of
    // constructing a new one.
    VelkorScout::_instance = nullptr;
    eng::log::Capture cap;
    // Catches the process's real standard error, which shows that the lines go to the stream given
    // to the command and are not written a second time.
    testing::internal::CaptureStderr();
    const int status = run({"GameSolved", "--host", host(), "--ca", server.caFile().string(), "--data", "score=3"});
    const std::string terminal = testing::internal::GetCapturedStderr();
    // A 403 still counts as sent, so the exit status is 0. Unlike the Result that a caller gets,
    // the printed answer has the key masked.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.str(), "{\"status\":\"403\",\"response\":\"who are you, *** (***)?\"}\n");
    // The client's console lines, bare, and no log line besides.
    EXPECT_EQ(err.str(), "VelkorScoutGenerics constructor\nresponse = who are you, *** (***)?\n");
    EXPECT_EQ(terminal, "");
    EXPECT_TRUE(cap.contains("response = who are you, *** (***)?"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, kPath + kKey);
    EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body)["meta_data"], "{\"score\":\"3\"}");

    // A pair is split at its first equals sign, so a=b=c is the key a with the value b=c.
    EXPECT_EQ(run({"sendGameEvent", "--host", host(), "--ca", server.caFile().string(), "--text", "hi", "--meta",
                   "type=t", "--meta", "server=s", "--meta", "server_name=n", "--meta", "game=g", "--meta",
                   "game_name=G", "--meta", "match_uuid=u", "--meta", "round_id=r", "--data", "a=b=c"}),
              0);
    EXPECT_EQ(nlohmann::json::parse(out.str())["message"], "EMPTY_OR_INVALID_API_KEY");
    EXPECT_EQ(nlohmann::json::parse(server.requests().at(1).body)["meta_data"], "{\"a\":\"b=c\"}");
    for (const auto& line : cap.texts()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

// Status 2 is for what was typed wrongly, 1 for an event that could not be sent. The third case
// leaves out --ca, so the server's certificate is not accepted. Suggestions ignore letter case and
// tolerate small slips, as gamesolved and GameSolvd show.
TEST_F(EventsCommand, ExitsOneForAMissingKeyOrATransportFailureAndTwoForUsage) {
    const std::string ca = server.caFile().string();
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* says;
    };
    const std::vector<Case> cases{
        {{"MapLoading", "--host", host(), "--ca", ca}, 1, "missing key \"mapName\" in data"},
        {{"sendGameEvent", "--host", host(), "--ca", ca}, 1, "\"type\""},
        {{"GameSolved", "--host", host()}, 1, "not sent"},
        {{"GameSolvd", "--host", host()}, 2, "did you mean \"GameSolved\"?"},
        {{"gamesolved"}, 2, "did you mean \"GameSolved\"?"},
        {{"Nothing", "--host", host()}, 2, "unknown event method \"Nothing\""},
        {{"GameSolved", "--data", "score"}, 2, "KEY=VALUE"},
        {{"GameSolved", "--host", "http://127.0.0.1:1"}, 2, "https://"},
        // What is quoted from the command line stays on the one line.
        {{"GameSolved", "--host", "https://127.0.0.1\n:1"}, 2, "a scheme, a name and a port only"},
        {{"GameSolved", "--host", "https://a\r\nX-Key: 1"}, 2, "a scheme, a name and a port only"},
        {{"Game\nSolved", "--host", host()}, 2, "did you mean \"GameSolved\"?"},
        {{"GameSolved", "--data", "score\n"}, 2, "KEY=VALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.says);
        EXPECT_EQ(run(c.args), c.exit);
        EXPECT_EQ(out.str(), "");
        const std::string said = refusal();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // Exactly one line break, the final one, even where the quoted argument contains line
        // breaks itself.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_NE(run({}), 0) << "METHOD is required";
    // The same kind of bad host gives status 1 when it comes from the environment, because the
    // command line itself was correct.
    env.set("TOLVANE_EVENTS_HOST", "https://127.0.0.1\n:1");
    EXPECT_EQ(run({"GameSolved"}), 1);
    const std::string said = refusal();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(EventsCommand, AReplyPastOneMebibyteIsOneLineAndExitsOne) {
    // One byte past the limit, the smallest reply that has to be refused. The status of 200 does
    // not help: the command prints no answer and exits with 1.
    server.setReply({200, std::string(eng::io::kMaxReplyBytes + 1, 'x'), "text/plain"});
    EXPECT_EQ(run({"GameSolved", "--host", host(), "--ca", server.caFile().string()}), 1);
    EXPECT_EQ(out.str(), "");
    const std::string said = refusal();
    EXPECT_NE(said.find("tolvane: the event was not sent: "), std::string::npos) << said;
    EXPECT_NE(said.find("the reply is larger than 1 MiB"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}
