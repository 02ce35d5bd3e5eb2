#pragma once
#include "platform/JsonText.h"

// "SB" from the server: a bet placed at the table, the player's own included.
class BetAnswer {
public:
    static void Handle(const eng::JsonText& e);
};
