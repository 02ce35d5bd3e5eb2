/*
 * Builds the long-lived object that holds the client's shared managers and the popups any scene
 * may need. Managers are added first, since the popups' buttons call back into the SocketHandler
 * and the event receiver takes its table from EventCatalogue. Each popup is then built under the
 * same root, switched off, and its address handed to the handler. The static hooks set on the way
 * let other areas start a Facebook log-in or an interstitial without holding a manager themselves.
 */
#include "app/ConnectionObject.h"

#include "app/EventCatalogue.h"
#include "core/Game_Config.h"
#include "core/SoundManager.h"
#include "identity/FacebookManager.h"
#include "lobby/Interstitial.h"
#include "lobby/PrimaryAdsController.h"
#include "lobby/SecondaryAdsController.h"
#include "net/CheckLoginType.h"
#include "net/Config.h"
#include "net/ConnectionStatus.h"
#include "net/NetworkCheck.h"
#include "net/SocketEventManager.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "social/Invited_Popup.h"
#include "social/Personal_Chat.h"

using namespace eng;

void build_connection_object(Object& root) {
    root.size = {1280, 720};
    root.add<Game_Config>();
    // Both hooks lead to the same function, so an interstitial on leaving the loading scene and
    // one asked for elsewhere pass through one rule.
    Game_Config::on_leave_loading = Interstitial::show_by_rule;
    Game_Config::show_interstitial = Interstitial::show_by_rule;
    root.add<Config>();
    auto& handler = root.add<SocketHandler>();
    root.add<SocketEventReceiver>().set_catalogue(EventCatalogue());
    root.add<SocketEventManager>();
    root.add<SoundManager>();
    root.add<PrimaryAdsController>();
    root.add<SecondaryAdsController>();
    root.add<FacebookManager>();
    // Pressed buttons call these: a missing manager is a log line, not an exception out of the frame.
    CheckLoginType::start_facebook = [] {
        // Looked up at the press, not captured, because the hook is static and can outlive the
        // manager.
        if (FacebookManager::instance)
            FacebookManager::instance->start_sign_in();
        else
            Log::write("facebook: no sign-in manager; the log-in is not started");
    };
    CheckLoginType::sign_out_facebook = [] {
        if (FacebookManager::instance)
            FacebookManager::instance->CallFBLogout();
    };

    Object& checker = ui::node(root, "NetworkCheck");
    checker.add<NetworkCheck>().g = [](Object& socket_t) { socket_t.set_active(false); };

    Object& no_net = ui::popup(root, "NoInteretPopup", {720, 330});
    ui::text(no_net, "Title", "No Internet Connection", {0, 110}, {660, 50}, 32, ui::kGold);
    ui::text(no_net, "Message", "Reconnecting...", {0, 55}, {660, 40}, 24);
    ConnectionStatus::Build(no_net, {0, -15}, {680, 70}, 20, {0, -110});
    ui::closes_on_back(no_net, {}); // only the connection closes it
    no_net.set_active(false);
    handler.NoInteretPopup = &no_net;

    Object& logout = ui::popup(root, "Logout_Popup", {560, 240});
    ui::text(logout, "Title", "Logged Out", {0, 60}, {520, 50}, 32, ui::kGold);
    ui::text(logout, "Message", "You were signed out. Please sign in again.", {0, 0}, {520, 40}, 22);
    // The button and the back key share one path. Both capture the handler by reference, so it
    // must live as long as this popup can be pressed.
    ui::button(logout, "Close", "OK", {0, -70}, {180, 56}, [&handler] { handler.On_Clk_CLose(); });
    ui::closes_on_back(logout, [&handler] { handler.On_Clk_CLose(); });
    logout.set_active(false);
    handler.Logout_Popup = &logout;

    Object& invited = ui::popup(root, "Invited_Popup", {600, 300});
    Invited_Popup::Build(invited);
    // The back key declines an invitation. It comes by itself: after whatever is open already, never over it.
    ui::closes_on_back(invited, [&invited] {
        // The component is looked up when the key is pressed; without it the key does nothing.
        if (auto* p = invited.get<Invited_Popup>())
            p->On_Clk_Accept_reject("Reject");
    }).waits_turn = true;
    invited.set_active(false);
    handler.Invited_Popup = &invited;

    Object& chat = ui::popup(root, "Personal_Chat", {700, 500});
    Personal_Chat::Build(chat);
    ui::closes_on_back(chat, [&chat] {
        if (auto* p = chat.get<Personal_Chat>())
            p->On_Clk_close();
    });
    chat.set_active(false);
    handler.Chat_Popup = &chat;
}
