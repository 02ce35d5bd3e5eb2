/*
 * Copies the name, game counts and chips from Game_Config into the labels on each update, and runs
 * the name editor. A new name travels in a loop: Save sends it to the server as an "EUN" request,
 * Answer writes the server's reply into Game_Config, and the next update shows it.
 */
#include "lobby/Player_Profile_Menu.h"

#include "common/PopupScale.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/Widgets.h"
#include "platform/World.h"

void Player_Profile_Menu::update() {
    // While the popup is open the Send button follows the field: one character enables it, an
    // empty field disables it.
    if (Edit_Popup && Edit_Popup->active() && Send && Edit)
        Send->interactable = !Edit->text.empty();
    if (!Game_Config::Instance)
        return;
    const auto& c = *Game_Config::Instance;
    if (U_Name)
        U_Name->text = c.userName;
    if (Game_Played)
        Game_Played->text = std::to_string(c.Total_Played);
    if (Game_Won)
        Game_Won->text = std::to_string(c.Total_Won);
    if (Chips)
        Chips->text = NumberText::grouped(c.Chips);
}

void Player_Profile_Menu::On_Clk_Edit_Save_CLose(const std::string& choice) {
    SoundManager::Click();
    if (choice == "Edit") {
        if (Edit_Popup)
            scale_popup(*Edit_Popup, 1);
        if (Edit) {
            Edit->focused = true;
            Edit->text.clear();
        }
    } else if (choice == "Save") {
        auto& c = Live(Game_Config::Instance, "Game_Config");
        // The local name is left alone here; it changes when the answer arrives.
        SocketHandler::Send(Envelope::make("EUN", {{"user_id", c._id}, {"un", Edit ? Edit->text : std::string()}}));
        if (Edit_Popup)
            scale_popup(*Edit_Popup, 0);
    } else if (choice == "Cancell") {
        if (Edit_Popup)
            scale_popup(*Edit_Popup, 0);
    }
}

void Player_Profile_Menu::Answer(const eng::JsonText& e) {
    Live(Game_Config::Instance, "Game_Config").userName = Inbound::text(e, "name");
}
