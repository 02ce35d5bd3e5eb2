#pragma once
#include "platform/JsonText.h"

// "FL": the friends screen's at home, the invitation list's at a table, ignored elsewhere.
namespace FriendListAnswer {
void Handle(const eng::JsonText& e);
} // namespace FriendListAnswer
