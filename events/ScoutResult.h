#pragma once
// What the event client hands back for one answered post: the status and the
// body as text, and the mark of a missing or wrong key. Kept apart from the
// transport so that any answer a service may give can be tried on it.
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace VelkorUtilities {

// Event arguments and results keep their entries in insertion order.
using Dictionary = nlohmann::ordered_map<std::string, std::string>;
using Result = Dictionary;

// "status" the code as decimal text, "response" the body as received: a key
// the service echoes is hidden where the body is shown, not here.
Result PostResult(long status, const std::string& body);

// sendGameEvent's reading of a result: a status among `noAuthStatuses` adds
// "message" = "EMPTY_OR_INVALID_API_KEY".
void MarkKeyRefusal(Result& result, std::span<const int> noAuthStatuses);

// The "response = " line's text: the body's first 500 characters with
// control characters escaped, once every echo of a secret is hidden (so that
// the cut cannot leave part of one).
std::string ResponseLine(const std::string& body, const std::vector<std::string>& secrets = {});

}  // namespace VelkorUtilities
