#pragma once
#include <string>

#include "platform/Json.h"

// The one request builder path: a fresh envelope, "en" then "data", the fields in the order given.
namespace Envelope {
eng::Json make(const std::string& code, eng::Json data = eng::Json::object());
} // namespace Envelope
