// The event client's reading of any answer: the input is the status as
// decimal text on the first line and the body after it. The result holds
// the status as text and the body as received, a refusal of the key is
// marked exactly for 401 and 403, and the console line shows the body on
// one line, cut short, with no echo of the key left in it.
#include <charconv>
#include <string>
#include <vector>

#include "engine/io/redact.h"
#include "events/ScoutResult.h"
#include "fuzz/fuzz_support.h"

namespace {

// Longest first, as the client keeps them; made of the characters a key may hold.
const std::vector<std::string> kSecrets = {"k3y-Secret_0~", "k3y"};
constexpr int kNoAuth[] = {401, 403};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::textOf(data, size);
    const size_t lineEnd = input.find('\n');
    const std::string_view statusText = input.substr(0, lineEnd);
    long status = 0;
    const auto parsed = std::from_chars(statusText.data(), statusText.data() + statusText.size(), status);
    if (parsed.ec != std::errc() || parsed.ptr != statusText.data() + statusText.size()) return 0;
    const std::string body(lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1));

    VelkorUtilities::Result result = VelkorUtilities::PostResult(status, body);
    fuzz::require(result.size() == 2 && result.begin()->first == "status", "a result holds other entries");
    fuzz::require(result["status"] == std::to_string(status), "a result's status is not the answer's");
    fuzz::require(result["response"] == body, "a result's body is not the answer's");

    const std::string response = result["response"];
    VelkorUtilities::MarkKeyRefusal(result, kNoAuth);
    const bool refused = status == 401 || status == 403;
    fuzz::require(result.count("message") == (refused ? 1u : 0u), "a refused key is marked for another status");
    if (refused) fuzz::require(result["message"] == "EMPTY_OR_INVALID_API_KEY", "a refused key is marked with another text");
    fuzz::require(result["status"] == std::to_string(status) && result["response"] == response,
                  "marking a refused key changes the status or the body");

    const std::string line = VelkorUtilities::ResponseLine(response, kSecrets);
    // Hiding what is hidden changes nothing: no echo of a key is left, and
    // the cut made none.
    fuzz::require(eng::io::redactSecrets(line, kSecrets) == line, "the console line shows the key");
    for (char c : line)
        fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "the console line holds a control character");
    fuzz::require(line.size() <= 500 * 4, "the console line is not cut short");
    return 0;
}
