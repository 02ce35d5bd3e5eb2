/*
 * Lets the player pick a boot value with a slider and asks the server for a private table with it.
 * Chosen() turns the slider position into a Value_List entry; update shows that entry and
 * On_Clk_Create_Table sends it in a "JT" request, so label and request follow the same rule.
 */
#include "lobby/Private_Table_Manager.h"

#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "core/SoundManager.h"
#include "lobby/Menu_UI.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

std::string Private_Table_Manager::Chosen() const {
    if (!Sli)
        return {};
    // The cast drops the fraction, so 2.9 picks entry 2. With five entries, 5 is past the end and
    // gives an empty string.
    const auto index = static_cast<long>(Sli->value());
    if (index < 0 || index >= static_cast<long>(Value_List.size()))
        return {};
    return Value_List[static_cast<size_t>(index)];
}

void Private_Table_Manager::update() {
    if (Coin_Txt && Game_Config::Instance)
        Coin_Txt->text = NumberText::grouped(Game_Config::Instance->Chips);
    if (Boot_Txt)
        Boot_Txt->text = Chosen();
}

void Private_Table_Manager::On_Clk_Create_Table() {
    SoundManager::Click();
    const std::string value = Chosen();
    if (value.empty()) {
        // A slider past the list's end has no boot value to ask for.
        eng::Log::write("private table: no boot value under the slider");
        return;
    }
    auto& c = Live(Game_Config::Instance, "Game_Config");
    SocketHandler::Send(
        Envelope::make("JT", {{"user_id", c._id}, {"tt", "PJ"}, {"tblvalue", value}, {"is_private", 1}}));
}

void Private_Table_Manager::On_Clk_Close() {
    SoundManager::Click();
    // Puts the slider back on the first value for the next opening.
    if (Sli)
        Sli->set_value(0);
    if (auto* menu = Menu_UI::Inst; menu && menu->Private_Table_Screen)
        menu->Private_Table_Screen->set_active(false);
}

void Private_Table_Manager::Step(int by) {
    SoundManager::Click();
    if (Sli)
        Sli->set_value(Sli->value() + static_cast<float>(by));
}
