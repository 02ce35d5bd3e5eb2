/*
 * Applies a successful sign-in to Game_Config and moves on to "Home", or undoes the saved login on
 * a forced logout and returns to "Loading". The receiver sets IsReJoinTable from the answer before
 * Handle runs.
 */
#include "net/SignInAnswer.h"

#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "net/SocketEventManager.h"
#include "net/SocketHandler.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/World.h"

void SignInAnswer::Handle(const eng::JsonText& e) {
    auto& c = Live(Game_Config::Instance, "Game_Config");
    // A later sign-in brings the whole table list again; without clearing, the tables would be
    // listed twice.
    c.Tables_.clear();
    for (auto& t : Inbound::array(e, "gameTableInfo"))
        c.Tables_.push_back({Inbound::text(t, "_id"), Inbound::text(t, "tblname"), Inbound::text(t, "tblbet_value")});
    c._id = Inbound::text(e, "data._id");
    c.userName = Inbound::text(e, "data.un");
    c.UniqueID = Inbound::text(e, "data.uid");
    c.UserID = Inbound::text(e, "data.userID");
    c.isRobot = Inbound::boolean(e, "data.is_robot");
    c.Coin = Inbound::integer(e, "data.coins");
    c.ProfilePic = Inbound::text(e, "data.pp");
    // The chips, not data.coins, feed the ledger and the "Coins" setting; data.coins goes to Coin
    // alone.
    const int chips = Inbound::integer(e, "data.chips");
    c.ledger.server_balance(chips);
    auto& settings = *eng::world().services().settings;
    settings.set_int("Coins", chips);
    c.Total_Played = Inbound::integer(e, "data.result.gp");
    c.Total_Won = Inbound::integer(e, "data.result.gw");
    // Must be read before the rejoin below, because RE_JoinTable puts this room id and _id into
    // its request.
    c.RoomID_For_RejoinTable = Inbound::text(e, "data.roomId");
    if (c.IsReJoinTable) {
        // This request is the rejoin: the table it opens must not send another on its first frame.
        c.IsReJoinTable = false;
        Live(SocketHandler::Instance, "SocketHandler")
            .send_rejoin(Live(SocketEventManager::Inst, "SocketEventManager").RE_JoinTable());
    }
    Game_Config::LoadNextScene("Home");
}

void SignInAnswer::handle_logout(const eng::JsonText&) {
    auto& settings = *eng::world().services().settings;
    // Otherwise SavedLogin on the loading screen would sign the player straight back in instead of
    // offering the chooser.
    settings.remove("isLoginWithSaved");
    settings.save();
    Game_Config::LoadNextScene("Loading");
    if (auto* handler = SocketHandler::Instance; handler && handler->Logout_Popup)
        handler->Logout_Popup->set_active(true);
}
