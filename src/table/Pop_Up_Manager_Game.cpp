/*
 * Opens and closes the table's popups by index and turns menu and button presses into popups or
 * server requests. Open and Close only change the popup's scale; the dimming layer is switched
 * separately by their callers. Leaving, standing up and switching tables just send a message here,
 * and the seats change when the answer arrives.
 */
#include "table/Pop_Up_Manager_Game.h"

#include "common/PopupScale.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/NumberText.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/Object.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "table/Game_Controller.h"
#include "table/SeatAnswers.h"

void Pop_Up_Manager_Game::start() {
    const int b = Game_Config::Instance ? Game_Config::Instance->boot_Value : 0;
    if (Boot_Amount)
        Boot_Amount->text = "Boot amount : " + NumberText::grouped(b);
    if (Min)
        Min->text = "Min bet value : " + NumberText::grouped(b);
    // Multiplied as long long: a boot value of 1,000 gives 32,000, while one above 67,108,863
    // would overflow a 32-bit product.
    if (Max)
        Max->text = "Max bet value : " + NumberText::grouped(32LL * b);
}

void Pop_Up_Manager_Game::Open(int i) {
    if (i < 0 || static_cast<size_t>(i) >= PopUp_List.size() || !PopUp_List[static_cast<size_t>(i)])
        return;
    eng::Object& popup = *PopUp_List[static_cast<size_t>(i)];
    // Starts from zero so that the growth also shows on a popup that is already at full size.
    popup.scale = {0, 0, 0};
    scale_popup(popup, 1);
}

void Pop_Up_Manager_Game::Close(int i) {
    if (i < 0 || static_cast<size_t>(i) >= PopUp_List.size() || !PopUp_List[static_cast<size_t>(i)])
        return;
    eng::Object& popup = *PopUp_List[static_cast<size_t>(i)];
    // The tween is dropped first; an opening still under way could otherwise scale the popup up
    // again.
    eng::world().tweens().forget(popup);
    popup.scale = {0, 0, 0};
}

void Pop_Up_Manager_Game::Open_Invitation() {
    if (invitation_opener) {
        invitation_opener();
        return;
    }
    if (Black_Layer)
        Black_Layer->set_active(true);
    Open(Invitation);
}

void Pop_Up_Manager_Game::On_Clk_Menu_Options(int n) {
    SoundManager::Click();
    if (Game_Controller::Inst)
        Game_Controller::Inst->Open_Close_Anim(Game_Controller::kMenuShutX);
    auto* config = Game_Config::Instance;
    if (!config)
        return;
    if (n == 1) {
        if (Black_Layer)
            Black_Layer->set_active(true);
        Open(Leave);
    } else if (n == 2) {
        // A watcher has no seat to give up, so nothing is sent for one.
        if (config->is_Playing)
            SocketHandler::Send(Envelope::make("SU", {{"user_id", config->_id}, {"roomId", config->RoomID}}));
    } else if (n == 3) {
        // Noted before the request goes out, so the join answer can tell a move from a stay by
        // comparing rooms.
        SeatAnswers::Switching_From = config->RoomID;
        SocketHandler::Send(
            Envelope::make("RL", {{"user_id", config->_id}, {"roomId", config->RoomID}, {"type", "SWITCH"}}));
    }
}

void Pop_Up_Manager_Game::On_Clk_Alert_Popup_Option(const std::string& s) {
    SoundManager::Click();
    if (s == "Yes") {
        if (eng::world().random().range(0, 4) == 2 && Game_Config::show_interstitial)
            Game_Config::show_interstitial();
        if (Game_Config::Instance)
            SocketHandler::Send(Game_Config::Instance->RoomLeave___RL());
    } else if (s == "No") {
        Close(Leave);
        if (Black_Layer)
            Black_Layer->set_active(false);
    }
}

void Pop_Up_Manager_Game::On_Clk_Info(int s) {
    SoundManager::Click();
    if (s != 0) {
        if (Black_Layer)
            Black_Layer->set_active(true);
        Open(Info);
    } else {
        Close(Info);
        if (Black_Layer)
            Black_Layer->set_active(false);
    }
}
