/*
 * Asks the server for the daily bonus and shows it in a popup that opens by scaling. start sends
 * "DB"; Answer either stops at a "Message" or stores the days and passes the current index to
 * Set_Image_And_Price, which opens the popup; Options closes it and may send the claim "DBC".
 */
#include "lobby/Daily_Bonus_Manager.h"

#include "common/PopupScale.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/World.h"

void Daily_Bonus_Manager::start() {
    auto& c = Live(Game_Config::Instance, "Game_Config");
    SocketHandler::Send(Envelope::make("DB", {{"user_id", c._id}}));
}

void Daily_Bonus_Manager::Answer(const eng::JsonText& e) {
    auto& m = Live(Inst, "Daily_Bonus_Manager");
    // Cleared before the check, so a collected answer leaves no days from an earlier one.
    m.Daily_Bonus_List.clear();
    if (Inbound::has(e, "Message")) {
        eng::Log::write("Collected");
        return;
    }
    eng::Log::write("Not Collected");
    for (const auto& d : Inbound::array(e, "data"))
        m.Daily_Bonus_List.push_back({Inbound::text(d, "_id"), Inbound::text(d, "day"), Inbound::text(d, "amount"),
                                      Inbound::text(d, "amountShare")});
    if (m.Day)
        m.Day->text = "Day : <color=yellow>" + Inbound::text(e, "day") + "</color>";
    m.Set_Image_And_Price(Inbound::integer(e, "index"));
}

void Daily_Bonus_Manager::Set_Image_And_Price(int i) {
    // The index counts from 0 and must fit both lists; with seven sprites and five days, 5 is
    // refused and the popup stays as it was.
    if (i < 0 || static_cast<size_t>(i) >= Sprite_list.size() || static_cast<size_t>(i) >= Daily_Bonus_List.size()) {
        eng::Log::write("daily bonus: day position " + std::to_string(i) + " cannot be shown");
        return;
    }
    const std::string& amount = Daily_Bonus_List[static_cast<size_t>(i)].Amount;
    if (Bonus_IMG)
        Bonus_IMG->sprite = Sprite_list[static_cast<size_t>(i)];
    if (Bonus_Under)
        Bonus_Under->text = "<color=yellow>" + NumberText::grouped_text(amount) + "</color> Chips";
    if (Bonus_Side)
        Bonus_Side->text = "Bonus : <color=yellow>" + amount + "</color>";
    scale_popup(object(), 1);
}

void Daily_Bonus_Manager::Options(const std::string& s) {
    // Closes for any choice; only "Collect" also sends a claim.
    scale_popup(object(), 0);
    if (s == "Collect") {
        auto& c = Live(Game_Config::Instance, "Game_Config");
        SocketHandler::Send(Envelope::make("DBC", {{"user_id", c._id}, {"is_share", 0}}));
    }
}
