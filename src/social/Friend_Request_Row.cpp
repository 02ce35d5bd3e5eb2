/*
 * Answers one friend request: accepting and rejecting share "AFR" and differ only in "IA", 1 or 0,
 * blocking sends "BU", and an unknown choice leaves the row in place.
 */
#include "social/Friend_Request_Row.h"

#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/RowList.h"
#include "social/SocialRequests.h"

void Friend_Request_Row::On_Clk_options(const std::string& choice) {
    SoundManager::Click();
    if (choice == "Accept" || choice == "Reject")
        SocketHandler::Send(SocialRequests::WithOther("AFR", ID, Unique_ID, {{"IA", choice == "Accept" ? 1 : 0}}));
    else if (choice == "Block")
        SocketHandler::Send(SocialRequests::WithOther("BU", ID, Unique_ID));
    else
        return;
    eng::remove_row(object(), 0.2);
}
