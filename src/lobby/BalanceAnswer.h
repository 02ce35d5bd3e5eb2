#pragma once
#include "platform/JsonText.h"

// The shared answer of "URC" (reward chips) and "DBC" (daily bonus collected): the server's new balance.
namespace BalanceAnswer {
void Handle(const eng::JsonText& e);
} // namespace BalanceAnswer
