#include "table/BetAnswer.h"

#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "platform/Object.h"
#include "platform/Toast.h"
#include "platform/World.h"
#include "table/Bet_Handler.h"
#include "table/Player_Manager.h"
#include "table/SeatWidget.h"
#include "table/SlotRule.h"
#include "table/Time_Manager.h"

void BetAnswer::Handle(const eng::JsonText& e) {
    auto& bets = Live(Bet_Handler::Inst, "Bet_Handler");
    // A refusal names no slot: the server never took the stake, so it comes back.
    if (Inbound::has(e, "Message") && !Inbound::has(e, "data")) {
        bets.Bet_Refused();
        eng::Toast::show(Inbound::text(e, "Message"));
        return;
    }
    const int slot = SlotRule::Read(e, "data.slot");
    const auto& config = Live(Game_Config::Instance, "Game_Config");
    if (slot == config.Slot_Number && config.is_Playing)
        bets.Bet_Reported(slot);
    auto& players = Live(Player_Manager::Inst, "Player_Manager");
    for (size_t i = 0; i < players.Players.size(); ++i) {
        SeatWidget* seat = players.Widget(i);
        if (!seat || seat->slot_No != slot)
            continue;
        if (auto* timer = players.Timer(i))
            timer->paused = true;
        const int type = Inbound::integer(e, "data.bidType");
        if (type != 0 && type != 1)
            continue;
        // The coin belongs to its seat, so it goes with the table instead of outliving it.
        eng::world().start_routine(seat->object(),
                                   seat->Bet_Coin_Anim(type == 0 ? "A" : "B", Inbound::integer(e, "data.bid")));
    }
}
