#pragma once
// A local HTTPS server for the tests of outgoing posts: 127.0.0.1 on a free
// port, with a self-signed certificate made when it starts (its PEM is
// caFile(), for a client that should trust it). It records every request and
// answers each with the reply set last, after that reply's delay. A delay is
// cut short when the server goes, so a test never waits on a sleeping handler.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

struct RecordedRequest {
    std::string method;
    std::string path;  // as sent, query included
    std::vector<std::pair<std::string, std::string>> headers;  // names as sent
    std::string body;
    int remotePort = 0;  // the client's side of the connection

    // The value of the header `name` (any case), empty when absent.
    std::string header(const std::string& name) const;
    // The header names in lower case, sorted.
    std::vector<std::string> headerNames() const;
};

struct Reply {
    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json";
    std::chrono::milliseconds delay{0};  // before answering; a very long one never answers
};

class HttpsServer {
public:
    HttpsServer();
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    int port() const;
    // "https://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path = "/") const;
    // The certificate in PEM, to pass as a client's CA bundle.
    std::filesystem::path caFile() const;

    // The reply to every request from now on.
    void setReply(Reply reply);
    // Every request so far, in the order they arrived.
    std::vector<RecordedRequest> requests() const;
    // Waits until at least `count` requests have arrived; false on timeout.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    // How many connections the requests so far came on (a reused one counts once).
    size_t connections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The replies an honest server never gives, byte for byte: `head` as it is
// (a status line and headers, cut off or whole), then with a tail body bytes
// (plain, or as 16 KiB chunks that never end) until the client hangs up or
// `tailBytes` are out, and the connection is closed cleanly.
struct RawReply {
    enum class Tail { None, Plain, Chunks };
    std::string head;
    Tail tail = Tail::None;
    uint64_t tailBytes = 64ull << 20;  // far past any reply a client keeps
};

// Like HttpsServer, with one connection at a time and no keep-alive.
class RawHttpsServer {
public:
    RawHttpsServer();
    ~RawHttpsServer();
    RawHttpsServer(const RawHttpsServer&) = delete;
    RawHttpsServer& operator=(const RawHttpsServer&) = delete;

    std::string url(const std::string& path = "/") const;
    std::filesystem::path caFile() const;
    void setReply(RawReply reply);
    // Requests read whole so far, and the body bytes written after their
    // heads until the client hung up (or the tail ran out).
    size_t requests() const;
    uint64_t tailBytesSent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
