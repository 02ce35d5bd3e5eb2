#include "table/BetAnswer.h"

#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Toast.h"
#include "platform/World.h"
#include "table/Player_Manager.h"
#include "table/SeatWidget.h"
#include "table/SlotRule.h"
#include "table/Time_Manager.h"

void BetAnswer::Handle(const eng::JsonText& e) {
    auto& config = Live(Game_Config::Instance, "Game_Config");
    // A refusal names no slot: the server never took the stake, so it comes back.
    if (Inbound::has(e, "Message") && !Inbound::has(e, "data")) {
        if (!config.ledger.bet_refused())
            eng::Log::write("bet refused, but no bet of ours is waiting for an answer");
        eng::Toast::show(Inbound::text(e, "Message"));
        return;
    }
    const int slot = SlotRule::Read(e, "data.slot");
    const int type = Inbound::integer(e, "data.bidType");
    const int bid = Inbound::integer(e, "data.bid");
    config.ledger.bet_reported(slot, type, bid, slot == config.Slot_Number && config.is_Playing);
    auto& players = Live(Player_Manager::Inst, "Player_Manager");
    for (size_t i = 0; i < players.Players.size(); ++i) {
        SeatWidget* seat = players.Widget(i);
        if (!seat || seat->slot_No != slot)
            continue;
        if (auto* timer = players.Timer(i))
            timer->paused = true;
        if (type != 0 && type != 1)
            continue;
        // The coin belongs to its seat, so it goes with the table instead of outliving it.
        eng::world().start_routine(seat->object(), seat->Bet_Coin_Anim(type == 0 ? "A" : "B", bid));
    }
}
