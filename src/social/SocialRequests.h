#pragma once
#include <string>

#include "platform/Json.h"

// The requests that name another player: the own "user_id" and "user_uid", then the other's "other_id" and
// "other_uid" (both as the server gave them), then whatever the code adds.
namespace SocialRequests {
eng::Json WithOther(const std::string& code, const std::string& other_id, const std::string& other_uid,
                    eng::Json extra = eng::Json::object());
} // namespace SocialRequests
