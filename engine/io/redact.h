#pragma once
// Hiding secrets (an API key in an address or an echoed body) in text that
// is about to be logged or shown.
#include <string>
#include <string_view>
#include <vector>

namespace eng::io {

// `text` with every echo of a non-empty secret replaced by "***", in one
// pass. An echo is the secret in any case of its ASCII letters, any of its
// bytes percent-encoded (either case of hex digit): what a service may send
// back of a key it was given in an address. Where two secrets start at the
// same place the first listed wins, so list a secret before any secret it
// holds. Linear in the text for a fixed set of secrets, however often they
// occur.
std::string redactSecrets(std::string_view text, const std::vector<std::string>& secrets);

}  // namespace eng::io
