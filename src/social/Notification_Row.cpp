/*
 * Answers or clears one notification: both buttons end in remove(), which tells the server, drops
 * the entry from the manager's list and then takes the row off the screen.
 */
#include "social/Notification_Row.h"

#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Live.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/RowList.h"
#include "platform/Widgets.h"
#include "social/Notification_Manager.h"
#include "social/Personal_Chat.h"

void Notification_Row::On_Clk_Reply() {
    SoundManager::Click();
    if (Notification_Manager::Inst)
        Notification_Manager::Inst->Open_Close(false);
    Personal_Chat::Open(from, Profile_URL, U_name ? U_name->text : std::string());
    // Comes after Open, which still reads this row's fields.
    remove();
}

void Notification_Row::On_Clk_Clear() {
    SoundManager::Click();
    remove();
}

void Notification_Row::remove() {
    const auto& c = Live(Game_Config::Instance, "Game_Config");
    SocketHandler::Send(Envelope::make("RN", {{"user_id", c._id}, {"noti_id", ID}}));
    // The stored entry goes with the row, so list and screen stay in step.
    if (auto* manager = Notification_Manager::Inst)
        std::erase_if(manager->Notification_List, [this](const Notification_Data& n) { return n.ID == ID; });
    eng::remove_row(object(), 0.2);
}
