#pragma once
#include "platform/Json.h"

// "FL": the friends screen's at home, the invitation list's at a table, ignored elsewhere.
namespace FriendListAnswer {
void Handle(const eng::Json& e);
} // namespace FriendListAnswer
