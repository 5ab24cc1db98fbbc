#pragma once
// Hiding secrets (an API key in an address or an echoed body) in text that
// is about to be logged, shown or handed to a caller.
#include <string>
#include <string_view>
#include <vector>

namespace eng::io {

// `text` with every occurrence of a non-empty secret replaced by "***", in
// one pass: where two secrets start at the same place the first listed wins,
// so list a secret before any secret it holds. Linear in the text for a
// fixed set of secrets, however often they occur.
std::string redactSecrets(std::string_view text, const std::vector<std::string>& secrets);

}  // namespace eng::io
