#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace eng {
// Ordered so that outbound members keep the order they were added in.
using Json = nlohmann::ordered_json;

// The compact JSON text of a value (or indented by `indent`). Ill-formed UTF-8 in a string is written as U+FFFD:
// text from outside never stops a log line, a recording or a message on its way out.
inline std::string json_text(const Json& value, int indent = -1) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}
} // namespace eng
