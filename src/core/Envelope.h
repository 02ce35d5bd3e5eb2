#pragma once
#include <string>

#include "platform/Json.h"

// The one request builder path: a fresh envelope, "en" then "data", the fields in the order given.
namespace Envelope {
// The member of "TPSP" that carries the Facebook access token: it proves a fresh sign-in and is never logged.
inline constexpr const char* kFacebookToken = "fb_token";
eng::Json make(const std::string& code, eng::Json data = eng::Json::object());
} // namespace Envelope
