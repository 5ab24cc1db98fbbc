/*
 * Turns an address into a local path, then reads that file on a worker thread. The constructor
 * resolves the address and starts the worker, which leaves text or error in the shared state under
 * its mutex and raises the finished flag. poll() moves that result into the request's own members,
 * so the accessors need no lock. An address that is refused and a thread that cannot start take
 * the same route, as a request already finished with an error.
 */
#include "engine/io/request.h"

#include <mutex>
#include <system_error>

#include "engine/io/files.h"

namespace eng::io {

// Owned jointly by the request and its worker, so either may go first.
struct TextRequest::Shared {
    std::mutex mutex;
    bool finished = false;
    std::string text;
    std::string error;
};

namespace {

// Only `s` is folded, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// "scheme://" at the start; a plain path may well contain a colon.
bool hasOtherScheme(std::string_view s) {
    size_t colon = s.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(s[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = s[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view s, std::string* why) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // An escape cut off by the end, such as "%4", counts as bad like one with a wrong digit.
        int hi = i + 2 < s.size() ? hexValue(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            if (why) *why = "bad escape \"" + std::string(s.substr(i, 3)) + "\" in the address";
            return std::nullopt;
        }
        // "%41" gives 4 * 16 + 1 = 65, an 'A'.
        char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0') {
            if (why) *why = "the address holds a NUL byte";
            return std::nullopt;
        }
        out += c;
        // With the loop's own step this passes all three characters of the escape.
        i += 2;
    }
    return out;
}

// `error` is written only on failure, so the caller must pass it in empty.
std::string readFile(const std::string& path, std::uintmax_t mostBytes, std::string& error) {
    std::string why;
    auto text = readWholeFile(path, mostBytes, &why);
    if (!text) {
        error = "cannot read " + path + " (" + why + ")";
        return {};
    }
    return std::move(*text);
}

}  // namespace

std::optional<std::string> filePathFromAddress(std::string_view address, std::string* why) {
    auto fail = [&](std::string text) -> std::optional<std::string> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    if (address.empty()) return fail("empty address");
    if (!startsWithNoCase(address, "file:")) {
        if (hasOtherScheme(address))
            return fail("unsupported address \"" + std::string(address) + "\": only file:// is read");
        return std::string(address);
    }
    std::string_view rest = address.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        std::string_view host = rest.substr(0, slash);
        // The length test makes the prefix match exact: "localhost2" is another computer.
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost")))
            return fail("address \"" + std::string(address) + "\" names another computer");
        if (slash == std::string_view::npos) return fail("address \"" + std::string(address) + "\" has no path");
        rest.remove_prefix(slash);
    } else if (rest.empty() || rest[0] != '/') {
        return fail("address \"" + std::string(address) + "\" has no absolute path");
    }
    // Cut before decoding, so an escaped mark stays in the name: "/a%3Fb?x" becomes "/a?b".
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string decodeError;
    auto path = percentDecoded(rest, &decodeError);
    if (!path) return fail(decodeError + ": \"" + std::string(address) + "\"");
    return path;
}

TextRequest::TextRequest(std::string address, bool completeOnFirstPoll, std::uintmax_t mostBytes)
    : address_(std::move(address)), shared_(std::make_shared<Shared>()), completeOnFirstPoll_(completeOnFirstPoll) {
    std::string why;
    auto path = filePathFromAddress(address_, &why);
    if (!path) {
        // No thread exists yet, so no lock is needed. isDone() still stays false until the first
        // poll().
        shared_->error = why;
        shared_->finished = true;
        return;
    }
    try {
        // Captures the shared state and not `this`, since the request may be destroyed during the
        // read.
        worker_ = std::thread([shared = shared_, path = std::move(*path), mostBytes] {
            std::string error;
            std::string text = readFile(path, mostBytes, error);
            // Locked only after the read, so poll() never waits on the disk for the mutex.
            std::lock_guard lock(shared->mutex);
            shared->text = std::move(text);
            shared->error = std::move(error);
            shared->finished = true;
        });
    } catch (const std::system_error& e) {
        shared_->error = std::string("cannot start the reading thread: ") + e.what();
        shared_->finished = true;
    }
}

TextRequest::~TextRequest() {
    // A std::thread destroyed while joinable ends the program, so it is joined or detached below.
    if (!worker_.joinable()) return;
    bool finished;
    {
        std::lock_guard lock(shared_->mutex);
        finished = shared_->finished;
    }
    if (finished)
        worker_.join();
    else
        worker_.detach();  // it keeps its own reference to the shared state
}

void TextRequest::poll() {
    // A second takeover would replace the result with the moved-from strings.
    if (done_) return;
    // A reproducible run must not depend on how fast the worker was.
    if (completeOnFirstPoll_ && worker_.joinable()) worker_.join();
    // Locked after the join: the worker needs this mutex to finish, so joining while holding it
    // would hang.
    std::lock_guard lock(shared_->mutex);
    if (!shared_->finished) return;
    text_ = std::move(shared_->text);
    error_ = std::move(shared_->error);
    done_ = true;
}

}  // namespace eng::io
