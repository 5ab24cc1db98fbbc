// HTTPS posts against a local server with its own certificate.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/http.h"
#include "tests/support/https_server.h"

using namespace std::chrono_literals;
using eng::io::HttpClient;
using eng::io::HttpResponse;
using eng::io::HttpSettings;
using eng::io::Pending;
using testing_support::HttpsServer;
using testing_support::Reply;

namespace {

// Goes into request paths and into the client's list of secrets, so the tests can check that it
// reaches the server but stays out of error texts.
constexpr const char* kSecret = "k3y-S3CRET-42";

HttpSettings trusting(const HttpsServer& server) {
    HttpSettings s;
    // The server signs with its own certificate, which the client can verify only when given this
    // file.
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
    // A failed post has no value; an empty response stands in so that the caller's checks fail
    // normally instead of reading an empty optional.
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
    // Escaped quotes and a two-byte UTF-8 letter would show any re-encoding, as the body is
    // compared byte for byte below.
    const std::string body = "{\"event_type\":\"x\",\"text\":\"caf\xc3\xa9 \\\"quoted\\\"\"}";
    HttpResponse r = responseOf(client.post(server.url("/v2/parse/") + kSecret, body));
    EXPECT_EQ(r.status, 200);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, std::string("/v2/parse/") + kSecret);
    EXPECT_EQ(requests[0].body, body);
    // No type was passed to post, so this is the default one.
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
    // What HTTP itself needs and nothing more: no Expect, no Accept, no agent.
    EXPECT_EQ(requests[0].headerNames(), (std::vector<std::string>{"content-length", "content-type", "host"}));

    // The returned handle is dropped, so the test waits for the server to have received the second
    // request instead of waiting for a response.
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
        // Each response is awaited before the next post, which leaves the connection free for
        // reuse. An error status still counts as an answer: responseOf would fail if 401 or 500
        // came back as an error.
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
    // Plain http is aimed at the server's real port, so a request that slipped out would have
    // somewhere to arrive. The last address in the list has the right scheme but no host.
    const std::string plain = "http://127.0.0.1:" + std::to_string(server.port()) + "/parse/" + kSecret;
    for (const std::string& url : {plain, std::string("ftp://127.0.0.1/") + kSecret, std::string("127.0.0.1/x"),
                                   std::string("https://")}) {
        SCOPED_TRACE(url);
        const auto start = std::chrono::steady_clock::now();
        // A wait of 0 ms means the refusal must already be there when post returns, with no trip
        // through the network.
        const std::string why = failureOf(client.post(url, "{}"), 0ms);
        EXPECT_LT(elapsedSince(start), 1s);
        EXPECT_NE(why.find("https"), std::string::npos) << why;
        // The first two addresses contain the key, so an error that quoted them whole would leak
        // it.
        EXPECT_EQ(why.find(kSecret), std::string::npos) << why;
    }
    EXPECT_TRUE(server.requests().empty());
}
