/*
 * Sends POSTs through libcurl, one at a time, on a worker thread. post() checks its arguments,
 * queues a Job and returns a Pending that shares its state with the one in the Job; run() takes
 * jobs in order, send() sets up the transfer and perform() drives it, and the outcome reaches the
 * caller through that shared state. The mutex guards the queue and the closing fields, while the
 * settings are read without it because they stay unchanged once the worker starts. On closing, the
 * queue is drained until a deadline, and what is left then fails.
 */
#include "engine/io/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/redact.h"

namespace eng::io {

namespace {

// A system's whole bundle is a few hundred KiB.
constexpr std::uintmax_t kMostCaFileBytes = 8 << 20;

struct Job {
    std::string url;
    std::string body;
    std::string contentType;
    Pending<HttpResponse> result;
};

bool isHttps(const std::string& url) {
    static constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

// What one transfer has read, and why it stopped reading early.
struct Reply {
    std::string body;
    bool headersEnded = false;
    bool tooLarge = false;
    bool noMemory = false;
};

// libcurl calls these from C: nothing may be thrown through it. Returning
// less than was given stops the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* out) noexcept {
    auto& reply = *static_cast<Reply*>(out);
    const size_t n = size * count;
    // The body never grows past the limit, so the subtraction cannot wrap. With 1048000 bytes
    // held, 576 more fit and a chunk of 577 stops the transfer.
    if (n > kMaxReplyBytes - reply.body.size()) {
        reply.tooLarge = true;
        return 0;
    }
    try {
        reply.body.append(data, n);
    } catch (...) {
        reply.noMemory = true;
        return 0;
    }
    return n;
}

// A block of headers ends with a blank line; a status line opens the next
// one (the final answer after a 1xx). A connection closed in between leaves
// libcurl content with what it has.
size_t readHeader(char* data, size_t size, size_t count, void* out) noexcept {
    auto& reply = *static_cast<Reply*>(out);
    const std::string_view line(data, size * count);
    if (line == "\r\n" || line == "\n")
        reply.headersEnded = true;
    else if (line.substr(0, 5) == "HTTP/")
        reply.headersEnded = false;
    return size * count;
}

void initCurlOnce() {
    // Not thread-safe in every libcurl build: done before any worker starts.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// The thread alone uses the easy handle between construction and join; the one call made on multi
// from outside is the wakeup in the destructor.
struct HttpClient::Worker {
    const HttpClient& owner;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    bool closing = false;
    std::chrono::steady_clock::time_point closeBy;
    CURLM* multi = nullptr;  // owns the connection cache, so connections are reused
    CURL* easy = nullptr;
    std::thread thread;

    explicit Worker(const HttpClient& client) : owner(client) {
        multi = curl_multi_init();
        easy = curl_easy_init();
        // Started last, since run() uses both handles and the members above.
        thread = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex);
            closing = true;
            // Set together with closing under the mutex, because timeIsUp() reads the two as a
            // pair.
            closeBy = std::chrono::steady_clock::now() + owner.settings_.drainAtExit;
        }
        changed.notify_all();
        // The notify wakes a worker waiting for a job, the wakeup one that is polling inside a
        // transfer.
        curl_multi_wakeup(multi);
        // The handles may be freed only after the thread has ended.
        thread.join();
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }

    // The caller holds the mutex.
    bool timeIsUp() const { return closing && std::chrono::steady_clock::now() >= closeBy; }

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return closing || !queue.empty(); });
                // An empty queue here means the client is closing, as the wait ends only on that
                // or on a job. While closing, jobs are still taken until closeBy.
                if (queue.empty() || timeIsUp()) break;
                job = std::move(queue.front());
                queue.pop_front();
            }
            // Nothing thrown may end the worker and leave its posts unanswered.
            try {
                send(job);
            } catch (const std::exception& e) {
                job.result.fail(std::string("not finished: ") + e.what());
            }
        }
        // Moved out under the lock but failed after it is released: fail() runs whenDone callbacks
        // on this thread, and one that needs the mutex would deadlock.
        std::deque<Job> left;
        {
            std::lock_guard lock(mutex);
            left.swap(queue);
        }
        if (!left.empty())
            log::error(std::to_string(left.size()) + " HTTP post(s) not sent: the client closed first");
        for (Job& job : left) job.result.fail("not sent: the client closed first");
    }

    void send(Job& job) {
        if (!easy || !multi) {
            job.result.fail("HTTP client unavailable");
            return;
        }
        const HttpSettings& s = owner.settings_;
        // Read here, not by libcurl: a pipe in its place must not hang the client.
        std::string ca;
        if (!s.caFile.empty()) {
            std::string why;
            auto pem = readWholeFile(s.caFile, kMostCaFileBytes, &why);
            if (!pem) {
                job.result.fail(owner.redact("cannot read the CA file " + s.caFile + " (" + why + ")"));
                return;
            }
            ca = std::move(*pem);
        }
        char errorText[CURL_ERROR_SIZE] = {0};
        Reply reply;
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, ("Content-Type: " + job.contentType).c_str());
        // libcurl would add these two on its own; the service gets the bare post.
        headers = curl_slist_append(headers, "Expect:");
        headers = curl_slist_append(headers, "Accept:");

        // Clears the options of the previous post, including its pointers to locals of that call;
        // open connections are kept for reuse.
        curl_easy_reset(easy);
        curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!s.caFile.empty()) {
            curl_blob blob{ca.data(), ca.size(), CURL_BLOB_COPY};
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
            // Without this a CA folder built into libcurl would be trusted beside the given file.
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        }
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(s.totalTimeout.count()));
        // Keeps libcurl from using signals for timeouts, which does not suit a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps the pointer without copying, so job.body must stay untouched until
        // perform() returns. The explicit size lets the body hold zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &reply);
        // A length announced past the limit is refused before its body comes.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);

        const CURLcode code = perform();
        // The handle outlives errorText, so it must not keep the pointer.
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
        curl_slist_free_all(headers);

        // The status is not judged: a 404 or a 500 completes the post like a 200.
        if (code == CURLE_OK && reply.headersEnded) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            job.result.complete({status, std::move(reply.body)});
            return;
        }
        // Later lines override earlier ones, from general to specific. When appendBody refuses a
        // chunk, libcurl reports only a write error, and the flags in reply tell the real cause.
        std::string why = errorText[0] ? errorText : curl_easy_strerror(code);
        if (code == CURLE_OK) why = "the reply was cut off inside its headers";
        if (reply.tooLarge || code == CURLE_FILESIZE_EXCEEDED) why = "the reply is larger than 1 MiB";
        if (reply.noMemory) why = "no memory left for the reply";
        if (code == CURLE_ABORTED_BY_CALLBACK) why = "not finished: the client closed first";
        job.result.fail(log::oneLine(owner.redact("POST " + job.url + " failed: " + why)));
    }

    // One transfer on the multi handle, so that a closing client can cut it
    // short at once (wakeup) instead of waiting out the timeout.
    CURLcode perform() {
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
        CURLcode code = CURLE_OK;
        bool finished = false;
        while (!finished) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                code = CURLE_FAILED_INIT;
                break;
            }
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                    // Copied out at once, as msg is no longer valid after the handle is removed.
                    code = msg->data.result;
                    finished = true;
                }
            }
            if (finished) break;
            bool cut = false;
            {
                std::lock_guard lock(mutex);
                cut = timeIsUp();
            }
            if (cut) {
                // No callback that aborts is installed, so this code is free to mark a cut
                // transfer, and send() words its error by it.
                code = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            // Sleeps until there is traffic, a wakeup or 100 ms have passed. A closing client's
            // deadline is therefore noticed soon after it falls due, even on a silent connection.
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        // Reached on the early exits too: the handle must be off multi before the next post can
        // add it again.
        curl_multi_remove_handle(multi, easy);
        return code;
    }
};

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)) {
    initCurlOnce();
    // Longest first, so that a secret holding another is hidden whole.
    std::sort(settings_.secrets.begin(), settings_.secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // Made last, since its thread reads settings_, which must be sorted by then.
    worker_ = std::make_unique<Worker>(*this);
}

// worker_ is declared after settings_ and so is destroyed first; its thread has ended before the
// settings go.
HttpClient::~HttpClient() = default;

Pending<HttpResponse> HttpClient::post(std::string url, std::string body, std::string contentType) {
    if (!isHttps(url))
        return Pending<HttpResponse>::failed(redact("not sent: only https:// addresses are allowed, not " + url));
    // A line break would let the value start further header lines.
    if (contentType.find_first_of("\r\n") != std::string::npos)
        return Pending<HttpResponse>::failed("not sent: the content type holds a line break");
    Pending<HttpResponse> result;
    std::optional<Job> dropped;
    {
        std::lock_guard lock(worker_->mutex);
        // The post being sent has left the queue and does not count. With a limit of 64 and 64
        // waiting, the front one goes and the new one makes 64 again. The empty check covers a
        // limit of 0, where there may be no front to take; one post can then still wait.
        if (!worker_->queue.empty() && worker_->queue.size() >= settings_.queueLimit) {
            dropped = std::move(worker_->queue.front());
            worker_->queue.pop_front();
        }
        worker_->queue.push_back({std::move(url), std::move(body), std::move(contentType), result});
    }
    worker_->changed.notify_all();
    if (dropped) {
        log::error(redact("HTTP queue full (" + std::to_string(settings_.queueLimit) +
                          " waiting): dropped the oldest post, to " + dropped->url));
        // Called outside the lock, since a whenDone callback runs here on the posting thread and
        // may itself call post().
        dropped->result.fail("dropped: the queue of waiting posts was full");
    }
    return result;
}

std::string HttpClient::redact(std::string text) const { return redactSecrets(text, settings_.secrets); }

}  // namespace eng::io
