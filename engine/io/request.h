#pragma once
// Reads a text file without stalling the frame: the read runs on a worker
// thread and the result is handed over when the owner polls.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/io/files.h"

namespace eng::io {

// The local path named by `address`: a plain path is taken as it is; a
// file:// address (file:///p, file://localhost/p, file:/p) has its
// percent-escapes decoded and any ?query or #fragment dropped. Other schemes,
// other hosts and bad escapes give nothing, with the reason in *why.
std::optional<std::string> filePathFromAddress(std::string_view address, std::string* why = nullptr);

class TextRequest {
public:
    // With `completeOnFirstPoll`, poll() waits for the read to finish, so
    // that the request completes at its first poll: scripted and headless
    // runs at a fixed frame time then do the same thing on every machine.
    // The file is read as eng::io::readWholeFile reads it: a pipe or a
    // device, or a file larger than `mostBytes`, is a failed read at once.
    explicit TextRequest(std::string address, bool completeOnFirstPoll = false,
                         std::uintmax_t mostBytes = kMostFileBytes);
    // Does not wait for a read that is still in flight (a slow disk); the
    // worker finishes on its own and its result is dropped.
    ~TextRequest();
    TextRequest(const TextRequest&) = delete;
    TextRequest& operator=(const TextRequest&) = delete;

    // Takes the result over if the worker has finished. The engine calls it
    // once per frame on the main thread, so completion shows up between
    // frames and never in the middle of one.
    void poll();

    bool isDone() const { return done_; }
    // Both empty until isDone(). A failed read gives empty text and a reason.
    const std::string& text() const { return text_; }
    const std::string& error() const { return error_; }
    const std::string& address() const { return address_; }

private:
    struct Shared;
    std::string address_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    bool completeOnFirstPoll_ = false;
    bool done_ = false;
    std::string text_;
    std::string error_;
};

}  // namespace eng::io
