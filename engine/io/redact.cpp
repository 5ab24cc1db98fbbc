#include "engine/io/redact.h"

namespace eng::io {

namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = folded(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The length of an echo of `secret` at `at`, 0 when none starts there: each
// of its bytes as it is, in the other case, or percent-encoded. Greedy, so
// tried once taking a '%' of the text as itself first and once as the start
// of an escape first: a secret holding "%25" then shows in either form.
size_t echoAt(std::string_view text, size_t at, const std::string& secret, bool escapesFirst) {
    size_t i = at;
    for (const char want : secret) {
        if (i >= text.size()) return 0;
        const bool plain = folded(text[i]) == folded(want);
        bool escaped = false;
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            escaped = hi >= 0 && lo >= 0 && folded(static_cast<char>(hi * 16 + lo)) == folded(want);
        }
        if (escaped && (escapesFirst || !plain))
            i += 3;
        else if (plain)
            i += 1;
        else
            return 0;
    }
    return i - at;
}

}  // namespace

std::string redactSecrets(std::string_view text, const std::vector<std::string>& secrets) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t length = 0;
        for (const std::string& secret : secrets) {
            if (secret.empty()) continue;
            length = echoAt(text, at, secret, false);
            if (!length) length = echoAt(text, at, secret, true);
            if (length) break;
        }
        if (length) {
            out += "***";
            at += length;
        } else {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace eng::io
