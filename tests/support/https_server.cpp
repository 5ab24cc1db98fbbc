/*
 * Runs HTTPS servers on loopback from background threads, in two forms that share the credentials
 * built at the top. One leaves HTTP to httplib and records what it receives; the other reads and
 * writes TLS streams itself, so it can send replies that are not valid HTTP. Each constructor
 * writes the certificate, binds a port and only then starts its thread; each destructor raises a
 * stop flag before joining. Tests set replies and read results while the server threads use them,
 * so that shared state sits behind the mutex in Impl.
 */
#include "tests/support/https_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Turns a failed setup step into an exception, so a test stops at the cause rather than at a later
// connection error.
void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test HTTPS server: ") + what);
}

// A P-256 key and a self-signed certificate for 127.0.0.1 and localhost,
// valid for a day. It is its own CA, so a client can trust it as a bundle.
struct Credentials {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;

    Credentials() {
        key = EVP_EC_gen("P-256");
        require(key != nullptr, "no key");
        cert = X509_new();
        require(cert != nullptr, "no certificate");
        // X.509 versions count from zero: 2 means v3, the version that allows the extensions
        // below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Starting a minute in the past keeps the certificate valid for a client that checks it at
        // once or whose clock runs slightly behind.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        addExtension(NID_basic_constraints, "critical,CA:TRUE");
        addExtension(NID_key_usage, "critical,keyCertSign,digitalSignature");
        // Clients match the host against these names. url() uses the address, so the IP entry is
        // needed; a DNS entry alone would not match it.
        addExtension(NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        // Signing comes last because the signature covers every field and extension set above. The
        // call returns the signature's size, hence the test for more than 0.
        require(X509_sign(cert, key, EVP_sha256()) > 0, "signing failed");
    }
    ~Credentials() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    Credentials(const Credentials&) = delete;
    Credentials& operator=(const Credentials&) = delete;

    // The certificate stands as both issuer and subject in the context, as it signs itself.
    // X509_add_ext stores a copy, so the extension made here is freed here.
    void addExtension(int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        require(ext != nullptr, "bad extension");
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }

    void writePem(const std::filesystem::path& file) const {
        FILE* out = std::fopen(file.c_str(), "w");
        require(out != nullptr, "cannot write the certificate");
        // The result is kept until the file is closed, because require may throw.
        const bool ok = PEM_write_X509(out, cert) == 1;
        std::fclose(out);
        require(ok, "cannot write the certificate");
    }
};

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    const std::string wanted = lower(name);
    // The first match wins when a header was sent more than once.
    for (const auto& [n, v] : headers)
        if (lower(n) == wanted) return v;
    return {};
}

// A header sent twice is listed twice.
std::vector<std::string> RecordedRequest::headerNames() const {
    std::vector<std::string> names;
    for (const auto& h : headers) names.push_back(lower(h.first));
    std::sort(names.begin(), names.end());
    return names;
}

struct HttpsServer::Impl {
    TempDir dir;
    Credentials credentials;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;

    // Guards requests, reply and stopping. The condition variable signals both a new request and
    // the shutdown, so each waiter checks its own predicate.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<RecordedRequest> requests;
    Reply reply;
    bool stopping = false;

    // Runs on httplib's threads. The request is recorded and announced before the delay, so
    // waitForRequests can return while the client still waits. The reply is copied under the same
    // lock, and a setReply during the delay affects later requests only.
    void handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest record{req.method, req.target, {}, req.body, req.remote_port};
        if (record.path.empty()) record.path = req.path;
        for (const auto& h : req.headers) {
            // The server adds these itself; they were never on the wire.
            if (h.first == "REMOTE_ADDR" || h.first == "REMOTE_PORT" || h.first == "LOCAL_ADDR" ||
                h.first == "LOCAL_PORT")
                continue;
            record.headers.emplace_back(h.first, h.second);
        }
        Reply answer;
        {
            std::unique_lock lock(mutex);
            requests.push_back(std::move(record));
            changed.notify_all();
            answer = reply;
            // Waiting releases the mutex, so other requests and the test's readers go on. The
            // predicate looks only at stopping: a wake-up for a new request does not shorten this
            // delay.
            changed.wait_for(lock, answer.delay, [this] { return stopping; });
            if (stopping && answer.delay.count() > 0) {
                // Going away: answer nothing rather than late.
                res.status = 503;
                return;
            }
        }
        res.status = answer.status;
        res.set_content(answer.body, answer.contentType.c_str());
    }
};

HttpsServer::HttpsServer() : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.credentials.writePem(s.dir / "cert.pem");
    s.server = std::make_unique<httplib::SSLServer>(s.credentials.cert, s.credentials.key);
    require(s.server->is_valid(), "TLS setup failed");
    // Limits how long an idle connection that a client keeps open can occupy a thread.
    s.server->set_keep_alive_timeout(2);
    // Routes rather than a pre-routing handler: only routes see the body.
    auto handler = [&s](const httplib::Request& req, httplib::Response& res) { s.handle(req, res); };
    s.server->Post(".*", handler).Put(".*", handler).Patch(".*", handler).Get(".*", handler).Delete(".*", handler);
    // Binding here, before the thread starts, means port and url() are settled when the
    // constructor returns.
    s.port = s.server->bind_to_any_port("127.0.0.1");
    require(s.port > 0, "no free port");
    s.thread = std::thread([&s] { s.server->listen_after_bind(); });
    // Waits for the accept loop to run, in at most 5000 sleeps of 1 ms, about five seconds.
    for (int i = 0; i < 5000 && !s.server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The flag must come first: it wakes handlers that sit in a reply's delay. Otherwise the join
// would last as long as the longest delay.
HttpsServer::~HttpsServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->changed.notify_all();
    }
    impl_->server->stop();
    impl_->thread.join();
}

int HttpsServer::port() const { return impl_->port; }

std::string HttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::filesystem::path HttpsServer::caFile() const { return impl_->dir / "cert.pem"; }

void HttpsServer::setReply(Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->reply = std::move(reply);
}

std::vector<RecordedRequest> HttpsServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

// Counts from the server's start, not from this call: after two requests, waiting for 3 waits for
// one more, and waiting for 2 returns true at once.
bool HttpsServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

// Connections are told apart by the client's port: requests from ports 50001, 50001 and 50002 make
// two.
size_t HttpsServer::connections() const {
    std::lock_guard lock(impl_->mutex);
    std::set<int> ports;
    for (const auto& r : impl_->requests) ports.insert(r.remotePort);
    return ports.size();
}

// --- RawHttpsServer ------------------------------------------------------------------

struct RawHttpsServer::Impl {
    TempDir dir;
    Credentials credentials;
    SSL_CTX* ctx = nullptr;
    int listener = -1;
    int port = 0;
    std::thread thread;
    // Atomic because the serving thread reads it in its loops without taking the mutex.
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex;
    RawReply reply;
    size_t requests = 0;
    uint64_t tailBytesSent = 0;

    Impl() {
        // A client that hangs up mid-reply must not end the test with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        credentials.writePem(dir / "cert.pem");
        ctx = SSL_CTX_new(TLS_server_method());
        require(ctx != nullptr, "no TLS context");
        require(SSL_CTX_use_certificate(ctx, credentials.cert) == 1 && SSL_CTX_use_PrivateKey(ctx, credentials.key) == 1,
                "TLS setup failed");
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        require(listener >= 0, "no socket");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        // Port 0 in addr lets the kernel choose, and getsockname reads the choice back. Since the
        // socket already listens, a client may connect before the thread accepts; up to the
        // backlog, connections queue.
        require(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(listener, 8) == 0 &&
                    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &size) == 0,
                "no free port");
        port = ntohs(addr.sin_port);
        // Started last, as serve() uses the context and the listener.
        thread = std::thread([this] { serve(); });
    }

    ~Impl() {
        stopping = true;
        // The thread must end before the listener and the context it uses are released.
        thread.join();
        ::close(listener);
        SSL_CTX_free(ctx);
    }

    void serve() {
        while (!stopping) {
            pollfd p{listener, POLLIN, 0};
            // The 20 ms timeout lets the loop look at stopping again; a blocking accept would hold
            // up the destructor until another client came.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // A client that stops reading or sending frees the server soon.
            timeval limit{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            SSL* ssl = SSL_new(ctx);
            SSL_set_fd(ssl, fd);
            // A client that rejects the certificate or sends an incomplete request gets no reply
            // and is not counted.
            if (SSL_accept(ssl) == 1 && readRequest(ssl)) answer(ssl);
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ::close(fd);
            // OpenSSL keeps errors per thread, so those of this connection would otherwise linger
            // into the next.
            ERR_clear_error();
        }
    }

    // The head, then as much of the body as Content-Length says.
    bool readRequest(SSL* ssl) {
        std::string got;
        char buf[16384];
        size_t headEnd = std::string::npos;
        size_t wanted = 0;
        while (!stopping) {
            // Searches all bytes so far, so a blank line split between two reads is still found.
            // headEnd then points past its four bytes.
            if (headEnd == std::string::npos && (headEnd = got.find("\r\n\r\n")) != std::string::npos) {
                headEnd += 4;
                const std::string head = lower(got.substr(0, headEnd));
                const size_t at = head.find("\r\ncontent-length:");
                // 17 is the length of the searched text, line break included. Without the header,
                // wanted stays 0 and the request ends with its head. A head of 120 bytes and a
                // length of 30 need 150 bytes in all.
                if (at != std::string::npos) wanted = std::stoul(head.substr(at + 17));
            }
            if (headEnd != std::string::npos && got.size() >= headEnd + wanted) {
                std::lock_guard lock(mutex);
                ++requests;
                return true;
            }
            const int n = SSL_read(ssl, buf, sizeof buf);
            // Covers a hang-up, a TLS error and the two-second receive timeout alike.
            if (n <= 0) return false;
            got.append(buf, static_cast<size_t>(n));
        }
        return false;
    }

    bool write(SSL* ssl, const std::string& bytes) {
        // Empty input counts as written without a call, because SSL_write leaves a length of zero
        // undefined.
        return bytes.empty() || SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0;
    }

    void answer(SSL* ssl) {
        RawReply r;
        {
            std::lock_guard lock(mutex);
            r = reply;
        }
        if (!write(ssl, r.head) || r.tail == RawReply::Tail::None) return;
        const std::string piece(16384, 'x');
        // Chunk sizes are hexadecimal: 4000 is 16384, the length of piece. No zero-sized chunk
        // follows, so the body never reaches its proper end.
        const std::string chunk = "4000\r\n" + piece + "\r\n";
        // Counts body bytes without chunk framing and sends whole pieces only: a tailBytes of
        // 20000 gives two pieces, 32768 bytes.
        for (uint64_t sent = 0; sent < r.tailBytes && !stopping; sent += piece.size()) {
            if (!write(ssl, r.tail == RawReply::Tail::Chunks ? chunk : piece)) return;
            // Locked per piece, after the write, so a test can watch the count grow while the tail
            // is going out.
            std::lock_guard lock(mutex);
            tailBytesSent += piece.size();
        }
    }
};

RawHttpsServer::RawHttpsServer() : impl_(std::make_unique<Impl>()) {}
RawHttpsServer::~RawHttpsServer() = default;

std::string RawHttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::filesystem::path RawHttpsServer::caFile() const { return impl_->dir / "cert.pem"; }

void RawHttpsServer::setReply(RawReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->reply = std::move(reply);
}

size_t RawHttpsServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

uint64_t RawHttpsServer::tailBytesSent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->tailBytesSent;
}

}  // namespace testing_support
