#pragma once
// HTTPS posts on one worker thread, off the game's main thread. Peers are
// always verified; secrets (an API key in an address) never reach a log
// line, an error text or a caller's copy of the address: they read "***".
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/pending.h"

namespace eng::io {

// The most of a reply's body that is kept; a longer one fails the post.
inline constexpr size_t kMaxReplyBytes = 1024 * 1024;

struct HttpResponse {
    long status = 0;
    std::string body;
};

struct HttpSettings {
    std::string caFile;  // a CA bundle to trust instead of the system's; empty: the system's
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{10000};
    size_t queueLimit = 64;                     // waiting posts; the oldest is dropped beyond it
    std::chrono::milliseconds drainAtExit{2000};  // what the queue is given when the client goes
    std::vector<std::string> secrets;           // shown as "***" wherever text is written
};

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues one POST of `body` with the content type given. The result
    // completes on the worker: any HTTP status is a response; a transport
    // failure (refused peer, timeout, bad address, a dropped post, a reply
    // cut off in its headers or past kMaxReplyBytes) fails it with a
    // redacted error text on one line. Only https:// addresses are sent.
    Pending<HttpResponse> post(std::string url, std::string body,
                               std::string contentType = "application/json; charset=utf-8");

    const HttpSettings& settings() const { return settings_; }
    // `text` with every non-empty secret replaced by "***".
    std::string redact(std::string text) const;

private:
    struct Worker;
    HttpSettings settings_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace eng::io
