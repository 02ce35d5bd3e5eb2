/*
 * Invites one friend by the row's socket id, sending along the player's current room and boot
 * value, then closes the popup through its manager.
 */
#include "social/Invite_Friend_Row.h"

#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Live.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/Toast.h"
#include "social/Invite_friend_Manager.h"

void Invite_Friend_Row::On_Clk_invite() {
    SoundManager::Click();
    const auto& c = Live(Game_Config::Instance, "Game_Config");
    SocketHandler::Send(Envelope::make("IF", {{"user_id", c._id},
                                              {"ifsids", eng::Json::array({Socket_ID})},
                                              {"roomId", c.RoomID},
                                              {"bootvalue", c.boot_Value}}));
    // Closing drops the list's rows, this one included, so the row's fields are used before it.
    if (Invite_friend_Manager::Inst)
        Invite_friend_Manager::Inst->On_Clk_Invite_Btn("Close");
    eng::Toast::show("Invitation sent.");
}
