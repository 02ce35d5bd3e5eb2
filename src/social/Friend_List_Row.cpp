/*
 * Turns one friend's stored ids into actions: the mark follows on every update whether a socket id
 * is held, while the handlers join the friend's room, open a chat or change the block. A block
 * change is sent first, then passed to the friends screen, and the row goes last.
 */
#include "social/Friend_List_Row.h"

#include "common/IMGLoader.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/RowList.h"
#include "platform/Widgets.h"
#include "social/Friend_List_Manager.h"
#include "social/Personal_Chat.h"
#include "social/SocialRequests.h"

void Friend_List_Row::update() {
    if (Online_Offline)
        Online_Offline->sprite = Socket_ID.empty() ? Offline_Sprite : Online_Sprite;
}

void Friend_List_Row::On_Join() {
    SoundManager::Click();
    auto* c = Game_Config::Instance;
    if (c)
        SocketHandler::Send(Envelope::make("JFT", {{"user_id", c->_id}, {"roomId", Room_ID}}));
}

void Friend_List_Row::On_Chat() {
    SoundManager::Click();
    Personal_Chat::Open(ID, PP ? PP->URL : std::string(), Name ? Name->text : std::string());
}

void Friend_List_Row::On_Block() {
    SoundManager::Click();
    // Is_Blocked picks the direction: a row of the blocked list sends "UBU", another one "BU".
    SocketHandler::Send(SocialRequests::WithOther(Is_Blocked ? "UBU" : "BU", ID, Unique_ID));
    if (auto* manager = Friend_List_Manager::Inst)
        manager->On_add_Block_users(ID, Is_Blocked ? "Add" : "Remove");
    eng::remove_row(object(), 0.2);
}
