#include "events/ScoutResult.h"

#include <cstdio>

#include "engine/io/redact.h"

namespace VelkorUtilities {

namespace {
constexpr size_t kShownBodyCharacters = 500;
}  // namespace

Result PostResult(long status, const std::string& body) {
    Result result;
    result["status"] = std::to_string(status);
    result["response"] = body;
    return result;
}

void MarkKeyRefusal(Result& result, std::span<const int> noAuthStatuses) {
    auto status = result.find("status");
    if (status == result.end()) return;
    const std::string code = status->second;  // a copy: adding "message" moves the entries
    for (int noAuth : noAuthStatuses)
        if (code == std::to_string(noAuth)) result["message"] = "EMPTY_OR_INVALID_API_KEY";
}

std::string ResponseLine(const std::string& text, const std::vector<std::string>& secrets) {
    const std::string body = eng::io::redactSecrets(text, secrets);
    std::string out;
    size_t characters = 0;
    int expected = 0;  // continuation bytes the last lead byte announced
    for (size_t i = 0; i < body.size(); ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        // A continuation byte is part of its character only where a lead byte
        // announced it; a stray one counts as a character of its own, so that
        // a body of them is cut short like any other.
        const bool continuation = (c & 0xC0) == 0x80 && expected > 0;
        expected = continuation ? expected - 1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (!continuation && characters++ == kShownBodyCharacters) break;
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

}  // namespace VelkorUtilities
