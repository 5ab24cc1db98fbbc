// HTTPS posts against a local server with its own certificate.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/http.h"
#include "engine/io/redact.h"
#include "tests/support/https_server.h"

using namespace std::chrono_literals;
using eng::io::HttpClient;
using eng::io::HttpResponse;
using eng::io::HttpSettings;
using eng::io::Pending;
using testing_support::HttpsServer;
using testing_support::Reply;

namespace {

constexpr const char* kSecret = "k3y-S3CRET-42";

HttpSettings trusting(const HttpsServer& server) {
    HttpSettings s;
    s.caFile = server.caFile().string();
    s.secrets = {kSecret};
    return s;
}

std::chrono::milliseconds elapsedSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Waits for the post and hands back its response; fails the test when it failed.
HttpResponse responseOf(const Pending<HttpResponse>& p) {
    EXPECT_TRUE(p.waitFor(10s));
    EXPECT_EQ(p.error(), "");
    return p.value().value_or(HttpResponse{});
}

// Waits for the post and hands back why it failed; fails the test when it did not.
std::string failureOf(const Pending<HttpResponse>& p, std::chrono::milliseconds within = 10s) {
    EXPECT_TRUE(p.waitFor(within));
    EXPECT_FALSE(p.value().has_value());
    EXPECT_NE(p.error(), "");
    return p.error();
}

}  // namespace

TEST(Http, PostsTheBodyAndContentTypeExactlyWithNoOtherHeaders) {
    HttpsServer server;
    HttpClient client(trusting(server));
    // Over 1 MiB, where libcurl would otherwise ask "Expect: 100-continue".
    const std::string body = "{\"event_type\":\"x\",\"text\":\"caf\xc3\xa9 \\\"quoted\\\"\",\"pad\":\"" +
                             std::string(1100000, 'p') + "\"}";
    HttpResponse r = responseOf(client.post(server.url("/v2/parse/") + kSecret, body));
    EXPECT_EQ(r.status, 200);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, std::string("/v2/parse/") + kSecret);
    EXPECT_EQ(requests[0].body.size(), body.size());
    EXPECT_TRUE(requests[0].body == body) << "the body arrived changed";  // too long to print
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
    // What HTTP itself needs and nothing more: no Expect, no Accept, no agent.
    EXPECT_EQ(requests[0].headerNames(), (std::vector<std::string>{"content-length", "content-type", "host"}));

    client.post(server.url("/other"), "a=b", "text/plain");
    ASSERT_TRUE(server.waitForRequests(2, 10s));
    EXPECT_EQ(server.requests()[1].header("content-type"), "text/plain");
}

TEST(Http, EveryStatusIsAResponseWithItsBody) {
    HttpsServer server;
    HttpClient client(trusting(server));
    for (int status : {200, 401, 403, 500}) {
        SCOPED_TRACE(status);
        const std::string body = "answer " + std::to_string(status);
        server.setReply({status, body, "text/plain"});
        HttpResponse r = responseOf(client.post(server.url("/"), "{}"));
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.body, body);
    }
    // One worker, one handle: the four posts share a connection.
    EXPECT_EQ(server.connections(), 1u);
}

TEST(Http, RefusesEveryAddressButHttpsAndSendsNothing) {
    HttpsServer server;
    HttpClient client(trusting(server));
    const std::string plain = "http://127.0.0.1:" + std::to_string(server.port()) + "/parse/" + kSecret;
    for (const std::string& url : {plain, std::string("ftp://127.0.0.1/") + kSecret, std::string("127.0.0.1/x"),
                                   std::string("https://")}) {
        SCOPED_TRACE(url);
        const auto start = std::chrono::steady_clock::now();
        const std::string why = failureOf(client.post(url, "{}"), 0ms);
        EXPECT_LT(elapsedSince(start), 1s);
        EXPECT_NE(why.find("https"), std::string::npos) << why;
        EXPECT_EQ(why.find(kSecret), std::string::npos) << why;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(Http, RefusesAPeerItDoesNotTrust) {
    HttpsServer server;
    HttpsServer stranger;  // trusting its certificate says nothing of the server's
    struct Case {
        const char* name;
        std::string caFile;
    } cases[] = {{"the system's bundle", ""}, {"another server's certificate", stranger.caFile().string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpSettings s;
        s.caFile = c.caFile;
        HttpClient client(s);
        const std::string why = failureOf(client.post(server.url("/"), "{}"));
        EXPECT_NE(why.find("certificate"), std::string::npos) << why;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(Http, AServerThatNeverAnswersFailsWithinTheTimeout) {
    HttpsServer server;
    server.setReply({200, "late", "text/plain", 60s});
    HttpSettings s = trusting(server);
    s.totalTimeout = 300ms;
    HttpClient client(s);
    const auto start = std::chrono::steady_clock::now();
    const std::string why = failureOf(client.post(server.url("/"), "{}"), 5s);
    EXPECT_LT(elapsedSince(start), 2s);
    EXPECT_NE(why.find("timed out"), std::string::npos) << why;
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(Http, AFullQueueDropsItsOldestPostAndFailsIt) {
    HttpsServer server;
    server.setReply({200, "slow", "text/plain", 500ms});
    HttpSettings s = trusting(server);
    s.queueLimit = 2;
    HttpClient client(s);
    eng::log::Capture log;

    auto a = client.post(server.url("/a"), "{}");
    ASSERT_TRUE(server.waitForRequests(1, 5s));  // a is in flight, not waiting
    server.setReply({200, "quick", "text/plain"});
    auto b = client.post(server.url("/b"), "{}");
    auto c = client.post(server.url("/c"), "{}");
    EXPECT_FALSE(b.ready());
    auto d = client.post(server.url("/d"), "{}");

    ASSERT_TRUE(b.ready());  // dropped at once, not when the worker gets to it
    EXPECT_NE(b.error().find("dropped"), std::string::npos) << b.error();
    EXPECT_EQ(log.count("dropped"), 1);
    EXPECT_EQ(responseOf(a).body, "slow");
    EXPECT_EQ(responseOf(c).body, "quick");
    EXPECT_EQ(responseOf(d).body, "quick");
    std::vector<std::string> paths;
    for (const auto& r : server.requests()) paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/c", "/d"}));
}

TEST(Http, ClosingSendsWhatIsWaitingWhenTheServerIsQuick) {
    HttpsServer server;
    std::vector<Pending<HttpResponse>> posts;
    {
        HttpClient client(trusting(server));
        for (int i = 0; i < 5; ++i) posts.push_back(client.post(server.url("/" + std::to_string(i)), "{}"));
    }
    for (const auto& p : posts) {
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(responseOf(p).status, 200);
    }
    EXPECT_EQ(server.requests().size(), 5u);
}

TEST(Http, ClosingGivesAStuckQueueTwoSecondsThenFailsTheRest) {
    HttpsServer server;
    server.setReply({200, "never", "text/plain", 60s});
    std::vector<Pending<HttpResponse>> posts;
    eng::log::Capture log;
    auto start = std::chrono::steady_clock::now();
    {
        HttpClient client(trusting(server));  // the default 2 s at exit, 10 s per post
        posts.push_back(client.post(server.url("/stuck"), "{}"));
        ASSERT_TRUE(server.waitForRequests(1, 5s));
        posts.push_back(client.post(server.url("/waiting1"), "{}"));
        posts.push_back(client.post(server.url("/waiting2"), "{}"));
        start = std::chrono::steady_clock::now();
    }
    const auto took = elapsedSince(start);
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 3s);
    for (const auto& p : posts) {
        ASSERT_TRUE(p.ready());
        EXPECT_NE(p.error().find("closed"), std::string::npos) << p.error();
    }
    EXPECT_EQ(log.count("not sent"), 1);
    EXPECT_EQ(server.requests().size(), 1u);
}

// The key travels in the address, so every failure that shows the address or
// libcurl's own words must hide it.
TEST(Http, TheSecretReachesNoErrorAndNoLogLine) {
    HttpsServer server;
    server.setReply({200, "late", "text/plain", 60s});
    eng::log::Capture log;
    std::vector<std::string> errors;
    {
        HttpSettings s;  // trusts nothing of the server's
        s.secrets = {"", kSecret};
        s.connectTimeout = 1s;
        HttpClient client(s);
        const std::string inPath = server.url("/parse/") + kSecret;
        errors.push_back(failureOf(client.post(inPath, "{}")));                                  // TLS refused
        errors.push_back(failureOf(client.post(std::string("https://") + kSecret + ":1/", "{}")));  // libcurl names the host
        errors.push_back(failureOf(client.post("http://127.0.0.1/" + std::string(kSecret), "{}"), 0ms));

        HttpSettings t = trusting(server);
        t.queueLimit = 1;
        t.drainAtExit = 0ms;
        std::optional<HttpClient> slow(std::in_place, t);
        auto stuck = slow->post(inPath, "{}");
        ASSERT_TRUE(server.waitForRequests(1, 5s));
        auto dropped = slow->post(inPath + "?dropped", "{}");
        auto closed = slow->post(inPath + "?closed", "{}");
        errors.push_back(failureOf(dropped, 0ms));
        slow.reset();
        errors.push_back(failureOf(stuck, 0ms));
        errors.push_back(failureOf(closed, 0ms));
    }
    for (const std::string& e : errors) EXPECT_EQ(e.find(kSecret), std::string::npos) << e;
    ASSERT_FALSE(log.texts().empty());
    for (const std::string& line : log.texts()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    // The addresses still say where a post went, with the key hidden.
    EXPECT_NE(errors[0].find("/parse/***"), std::string::npos) << errors[0];
    EXPECT_TRUE(log.contains("/parse/***"));
}

TEST(Http, RedactHidesEverySecretWhole) {
    HttpSettings s;
    s.secrets = {"abc", "", "abcdef", "x"};
    HttpClient client(s);
    struct Case {
        std::string in, out;
    } cases[] = {
        {"no secrets here", "no secrets here"},
        {"/parse/abcdef", "/parse/***"},  // the longer one first: no "***def"
        {"abc and abc", "*** and ***"},
        {"xx", "******"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(client.redact(c.in), c.out) << c.in;
}

// A service may echo the key it found in the address in another case or
// percent-encoded; every such echo is hidden, and nothing else.
TEST(Http, RedactHidesTheEchoesOfASecret) {
    const std::vector<std::string> secrets = {kSecret};
    struct Case {
        std::string in, out;
    } cases[] = {
        {"k3y-S3CRET-42", "***"},
        {"{\"key\":\"k3y-s3cret-42\"}", "{\"key\":\"***\"}"},
        {"K3Y-S3CRET-42!", "***!"},
        {"%6B%33%79%2D%53%33%43%52%45%54%2D%34%32", "***"},
        {"/parse/%6b%33%79%2d%73%33%63%72%65%74%2d%34%32?x", "/parse/***?x"},
        {"k3y%2DS3CRET%2d42 and K3Y-s3cret-42", "*** and ***"},
        {"%%6B3Y-S3CRET-42%", "%***%"},
        // Not the key: a letter short, a bad escape, another letter.
        {"k3y-S3CRET-4", "k3y-S3CRET-4"},
        {"%6G3y-S3CRET-42", "%6G3y-S3CRET-42"},
        {"k3y-S3CRET-43", "k3y-S3CRET-43"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::io::redactSecrets(c.in, secrets), c.out) << c.in;
    // A secret that holds a '%' shows as it is and with that '%' encoded.
    EXPECT_EQ(eng::io::redactSecrets("a%25b a%2525b A%2525B", {"a%25b"}), "*** *** ***");
}

// --- replies no honest service gives ---------------------------------------------------------

using testing_support::RawHttpsServer;
using testing_support::RawReply;

namespace {

constexpr size_t kMiB = 1024 * 1024;

HttpSettings trusting(const RawHttpsServer& server) {
    HttpSettings s;
    s.caFile = server.caFile().string();
    s.secrets = {kSecret};
    s.totalTimeout = 5s;
    return s;
}

}  // namespace

// Kept whole, a reply without end would grow one string until memory runs out.
TEST(Http, AReplyPastOneMebibyteFailsAndIsNotReadOn) {
    struct Case {
        const char* name;
        RawReply reply;
    } cases[] = {
        {"a body until the connection closes",
         {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", RawReply::Tail::Plain}},
        {"chunks without end", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", RawReply::Tail::Chunks}},
        {"a length of 10^14", {"HTTP/1.1 200 OK\r\nContent-Length: 100000000000000\r\n\r\n", RawReply::Tail::Plain}},
        {"a length one past the limit, sent in full",
         {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kMiB + 1) + "\r\n\r\n" + std::string(kMiB + 1, 'b')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpsServer server;
        server.setReply(c.reply);
        HttpClient client(trusting(server));
        const std::string why = failureOf(client.post(server.url("/parse/") + kSecret, "{}"));
        EXPECT_NE(why.find("the reply is larger than 1 MiB"), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_EQ(why.find(kSecret), std::string::npos) << why;
        // The client hung up soon after the limit instead of reading on.
        EXPECT_LT(server.tailBytesSent(), c.reply.tailBytes / 2);
    }
}

TEST(Http, AReplyOfExactlyOneMebibyteIsKeptWhole) {
    HttpsServer server;
    HttpClient client(trusting(server));
    server.setReply({200, std::string(kMiB, 'a'), "text/plain"});
    EXPECT_EQ(responseOf(client.post(server.url("/"), "{}")).body.size(), kMiB);
    server.setReply({200, std::string(kMiB + 1, 'a'), "text/plain"});
    EXPECT_NE(failureOf(client.post(server.url("/"), "{}")).find("larger than 1 MiB"), std::string::npos);
    // The client goes on with the next post.
    server.setReply({200, "ok", "text/plain"});
    EXPECT_EQ(responseOf(client.post(server.url("/"), "{}")).body, "ok");
}

// A connection closed before the blank line that ends the headers is no
// answer, whatever its status line said.
TEST(Http, AReplyCutOffInsideItsHeadersFails) {
    struct Cut {
        const char* head;
        const char* says;  // empty: libcurl's own words
    } cuts[] = {
        {"HTTP/1.1 200 OK\r\n", "cut off inside its headers"},
        {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", "cut off inside its headers"},
        {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Len", "cut off inside its headers"},
        // The blank line of an interim block does not end the answer's own.
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", "cut off inside its headers"},
        {"HTTP/1.1 20", ""},
        {"", ""},
    };
    RawHttpsServer server;
    HttpClient client(trusting(server));
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.head);
        server.setReply({c.head});
        const std::string why = failureOf(client.post(server.url("/"), "{}"));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
    // Whole heads still answer, an interim block before them included.
    struct Whole {
        const char* head;
        long status;
        const char* body;
    } wholes[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", 200, "{}"},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\nno", 401, "no"},
        {"HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nTrailer: t\r\n\r\n", 200, "ok"},
    };
    for (const Whole& w : wholes) {
        SCOPED_TRACE(w.head);
        server.setReply({w.head});
        const HttpResponse r = responseOf(client.post(server.url("/"), "{}"));
        EXPECT_EQ(r.status, w.status);
        EXPECT_EQ(r.body, w.body);
    }
}
