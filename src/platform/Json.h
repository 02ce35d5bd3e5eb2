#pragma once
#include <nlohmann/json.hpp>

namespace eng {
// Ordered so that outbound members keep the order they were added in.
using Json = nlohmann::ordered_json;
} // namespace eng
