/*
 * Copies text from left to right, writing "***" for a secret found at the current position and
 * continuing behind it.
 */
#include "engine/io/redact.h"

namespace eng::io {

std::string redactSecrets(std::string_view text, const std::vector<std::string>& secrets) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const std::string* found = nullptr;
        // An empty secret would match without advancing, and the loop would not end.
        for (const std::string& secret : secrets)
            if (!secret.empty() && text.compare(at, secret.size(), secret) == 0) {
                found = &secret;
                break;
            }
        if (found) {
            out += "***";
            at += found->size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace eng::io
