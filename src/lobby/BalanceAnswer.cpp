#include "lobby/BalanceAnswer.h"

#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "platform/Object.h"
#include "platform/Toast.h"
#include "platform/World.h"

namespace BalanceAnswer {
void Handle(const eng::JsonText& e) {
    const int chips = Inbound::integer(e, "chips");
    auto& config = Live(Game_Config::Instance, "Game_Config");
    const Ledger::Chips credited = config.ledger.server_balance(chips);
    // A refused credit comes with the server's reason: the player hears it instead of a success.
    if (Inbound::has(e, "Message")) {
        eng::Toast::show(Inbound::text(e, "Message"), eng::Toast::kLong);
        return;
    }
    // A rewarded advertisement's chips: the player sees what the server credited, unless the advertisement's own
    // toast is saying it already.
    const eng::Object* toast = eng::world().persistent_root().find("Toast");
    if (Inbound::has(e, "en") && Inbound::text(e, "en") == "URC" && credited > 0 && !(toast && toast->active()))
        eng::Toast::show(std::to_string(credited) + " chips credited. Your balance: " + std::to_string(chips) + ".",
                         eng::Toast::kLong);
}
} // namespace BalanceAnswer
