#pragma once
#include "platform/Json.h"

// The shared answer of "URC" (reward chips) and "DBC" (daily bonus collected): the server's new balance.
namespace BalanceAnswer {
void Handle(const eng::Json& e);
} // namespace BalanceAnswer
