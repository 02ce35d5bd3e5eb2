#include "lobby/BalanceAnswer.h"

#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"

namespace BalanceAnswer {
void Handle(const eng::Json& e) {
    const int chips = Inbound::integer(e, "chips");
    Live(Game_Config::Instance, "Game_Config").Chips = chips;
}
} // namespace BalanceAnswer
