#pragma once
#include <array>
#include <string_view>

#include "platform/Json.h"

namespace eng {

// Members that carry a credential on the wire (an access token, an authorization code or its verifier, the
// server's device secret): sent as they are, but never logged or recorded.
namespace Secrets {

inline constexpr std::array<std::string_view, 6> kMembers{"access_token", "fb_token",      "token",
                                                          "code",         "code_verifier", "secret"};
inline constexpr std::string_view kRedacted = "<redacted>";

bool is_member(std::string_view member);
// Whether JSON text may hold a secret member: a quick test before a tree is built.
bool mentioned_in(std::string_view json_text);
// A copy of `value` with every secret member's value replaced by "<redacted>", at any depth.
Json redacted(Json value);

} // namespace Secrets
} // namespace eng
