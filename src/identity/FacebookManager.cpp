/*
 * Runs the Facebook sign-in as a chain of callbacks. Initialisation leads to OnInitComplete, which
 * either opens the log-in dialog or, with a session already there, goes straight to
 * LoggedSuccefull; a successful dialog arrives there too, through HandleResult. LoggedSuccefull
 * clears the former identity and asks the Graph API for profile and picture. The profile answer
 * fills the fields and the settings store and then calls SendData, which sends the sign-in request
 * to the server; the picture answer only stores an address.
 */
#include "identity/FacebookManager.h"

#include "common/HomeView.h"
#include "core/BusyOverlay.h"
#include "core/Envelope.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "net/SocketEventManager.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Toast.h"
#include "platform/World.h"

using eng::Log;

namespace {
// Needs a settings service to be there: unlike service(), this has no null answer for callers to
// test.
eng::Settings& settings() {
    return *eng::world().services().settings;
}
// The service, or null with a log line: a build without one stops the sign-in there.
eng::Facebook* service() {
    auto* fb = eng::world().services().facebook;
    if (!fb)
        Log::write("facebook: no Facebook service in this build");
    return fb;
}
// Callbacks of the service come back through the live instance: the manager may be gone by then.
FacebookManager* live() {
    if (!FacebookManager::instance)
        Log::write("facebook: answer after the manager has gone; ignored");
    return FacebookManager::instance;
}
const char* flag(bool b) {
    return b ? "True" : "False";
}
} // namespace

void FacebookManager::CallFBInit() {
    Log::write("init facebook");
    auto* fb = service();
    if (!fb)
        return;
    // An initialised service only has the app activated here, with no log-in following. That is
    // why start_sign_in handles this state itself instead of calling in here.
    if (fb->is_initialized()) {
        fb->activate_app();
        return;
    }
    fb->init(
        [] {
            if (auto* m = live())
                m->OnInitComplete();
        },
        [](bool shown) { Log::write(std::string("Is game showing? ") + flag(shown)); });
}

// Goes on with the sign-in without a further press of the button: an existing session skips the
// dialog.
void FacebookManager::OnInitComplete() {
    auto* fb = service();
    if (!fb)
        return;
    Log::write(std::string("FB.Init completed: Is user logged in? ") + flag(fb->is_logged_in()));
    if (fb->is_logged_in())
        LoggedSuccefull();
    else
        CallFBLogin();
}

void FacebookManager::CallFBLogin() {
    // Holds from the opening of the dialog until HandleResult clears the flag, so repeated presses
    // in between do nothing.
    if (loginOnce)
        return;
    auto* fb = service();
    if (!fb)
        return;
    // Set before the request goes out, so that an answer given during the call itself still leaves
    // the flag cleared.
    loginOnce = true;
    Log::write("login");
    fb->log_in_with_read_permissions({"public_profile", "email", "user_friends"}, [](const eng::FacebookResult* r) {
        if (auto* m = live())
            m->HandleResult(r);
    });
}

void FacebookManager::Login_Button() {
    CallFBLogin();
}

void FacebookManager::start_sign_in() {
    auto* fb = service();
    if (!fb)
        return;
    // CallFBInit carries on to the log-in by itself through OnInitComplete, so this branch must
    // not start one as well.
    if (!fb->is_initialized())
        CallFBInit();
    else if (fb->is_logged_in())
        LoggedSuccefull();
    else
        CallFBLogin();
}

void FacebookManager::HandleResult(const eng::FacebookResult* result) {
    // Cleared ahead of all the checks, so that every outcome below, failed or not, lets a new
    // dialog open.
    loginOnce = false;
    if (!result) {
        LastResponse = "Null Response\n";
        Log::write(LastResponse);
        return;
    }
    // Tested before cancellation: an answer carrying both an error and the cancelled mark is
    // reported as a failure.
    if (!result->error.empty()) {
        Status = "Error - Check log for details";
        LastResponse = "Error Response:\n" + result->error;
        Log::write(result->error);
        eng::Toast::show(kSignInFailed);
        return;
    }
    if (result->cancelled) {
        Status = "Cancelled - Check log for details";
        LastResponse = "Cancelled Response:\n" + result->raw;
        Log::write(result->raw);
        eng::Toast::show("Facebook sign-in was cancelled.");
        return;
    }
    // Neither error nor text: the sign-in stops with a log line, and Status keeps its former
    // value.
    if (result->raw.empty()) {
        LastResponse = "Empty Response\n";
        Log::write(LastResponse);
        return;
    }
    Status = "Success - Check log for details";
    LastResponse = "Success Response:\n" + result->raw;
    LoggedSuccefull();
}

// Reached with or without a dialog, so the clearing of the old identity belongs here and not in
// HandleResult.
void FacebookManager::LoggedSuccefull() {
    auto* fb = service();
    if (!fb)
        return;
    auto& s = settings();
    s.set_int("Facebook_Logged", 1);
    s.save();
    // Every sign-in starts from no identity: nothing of an earlier Facebook user of this run is sent for this one.
    FB_photoURL.clear();
    FB_first_name.clear();
    FB_ID.clear();
    FB_gender.clear();
    FB_email.clear();
    SocketEventManager::facebook_email.clear();
    // Must precede GetPicture, which puts this id into its request path.
    userID = fb->access_token_user_id();
    // The two requests run side by side. Only the profile answer leads on to SendData, and it does
    // not wait for the picture.
    GetMailIDButton();
    GetPicture(userID);
    // The overlay belongs to the home screen's Loader; in another scene the sign-in goes on
    // without it.
    if (eng::world().active_scene() == "Home" && HomeView::current)
        BusyOverlay::Show(HomeView::current->Loader, "TPSP");
}

namespace {
// A Graph request whose answer goes to `callback` of the live manager.
void graph_get(const std::string& path, void (FacebookManager::*callback)(const eng::FacebookResult&)) {
    // The lambda captures the member pointer and not the manager, so the object is looked up only
    // when the answer arrives.
    if (auto* fb = service())
        fb->api_get(path, [callback](const eng::FacebookResult& r) {
            if (auto* m = live())
                (m->*callback)(r);
        });
}
} // namespace

void FacebookManager::GetMailIDButton() {
    graph_get("/me?fields=id,first_name,last_name,gender,email,picture", &FacebookManager::graphCallback);
}

void FacebookManager::GetPicture(const std::string& id) {
    // With redirect=false the Graph API answers with JSON holding the picture's address instead of
    // the image itself, which is the form ProfilePhotoCallback reads.
    graph_get("/" + id + "/picture?g&width=128&height=128&redirect=false", &FacebookManager::ProfilePhotoCallback);
}

void FacebookManager::graphCallback(const eng::FacebookResult& result) {
    Log::write("hi= " + result.raw);
    const auto& d = result.dict;
    // Without the profile there is no one to sign in: nothing is saved or sent, and the button works again.
    if (!result.error.empty() || !d.is_object() || !d.contains("id") || Inbound::text_of(d.at("id")).empty()) {
        Log::write("facebook: the profile query failed" + (result.error.empty() ? std::string() : ": " + result.error) +
                   "; nothing is sent");
        eng::Toast::show(kSignInFailed);
        return;
    }
    auto& s = settings();
    // Another user's picture address is not sent for this one.
    if (Inbound::text_of(d.at("id")) != s.get_string("FB_ID") && FB_photoURL.empty())
        s.remove("FB_photoURL");
    // Each use stands behind a contains check for the same key.
    auto value = [&d](const char* key) { return Inbound::text_of(d.at(key)); };
    if (d.contains("id")) {
        FB_ID = value("id");
        Log::write("ID = " + FB_ID);
        s.set_string("FB_ID", FB_ID);
    }
    if (d.contains("first_name")) {
        FB_first_name = value("first_name");
        Log::write("firstname= " + FB_first_name);
        s.set_string("FB_first_name", FB_first_name);
    }
    // Has to follow the first_name step, because it appends to that result: "First" and "Last"
    // become "First Last", which replaces the stored first name and also becomes UserName.
    if (d.contains("last_name")) {
        const std::string last = value("last_name");
        Log::write("lastname= " + last);
        FB_first_name = FB_first_name + " " + last;
        s.set_string("FB_first_name", FB_first_name);
        s.remove("UserName");
        s.set_string("UserName", FB_first_name);
    }
    if (d.contains("gender")) {
        FB_gender = value("gender");
        Log::write("gender= " + FB_gender);
        s.set_string("FB_gender", FB_gender);
    }
    // LoggedSuccefull emptied both copies of the address, so a profile without "email" leaves them
    // empty for this sign-in.
    if (d.contains("email")) {
        FB_email = value("email");
        Log::write("email : " + FB_email);
        s.set_string("FB_email", FB_email);
        SocketEventManager::facebook_email = FB_email;
    }
    SendData();
}

void FacebookManager::ProfilePhotoCallback(const eng::FacebookResult& result) {
    // A failed picture query is no failure of the sign-in, so the player is told nothing.
    if (!result.error.empty())
        return;
    const auto& d = result.dict;
    if (!d.is_object() || !d.contains("data") || !d["data"].is_object() || !d["data"].contains("url")) {
        Log::write("facebook: the picture answer carries no address");
        return;
    }
    FB_photoURL = Inbound::text_of(d["data"]["url"]);
    settings().set_string("FB_photoURL", FB_photoURL);
}

void FacebookManager::SendData() {
    auto* fb = service();
    if (!fb)
        return;
    Log::write(std::string("FB login status ==>") + flag(fb->is_logged_in()));
    // Asked again because the session may have ended while the profile query was under way; then
    // no request is built.
    if (!fb->is_logged_in())
        return;
    eng::Json msg = Live(SocketEventManager::Inst, "SocketEventManager").ThirdPartSignUp();
    // The token proves this sign-in to the server; the outbox logs the member redacted.
    msg["data"][Envelope::kFacebookToken] = fb->access_token();
    Live(SocketHandler::Instance, "SocketHandler").send_when_open(msg);
    auto& s = settings();
    // Written after the send: if either Live call above throws, the sign-in is not recorded as the
    // saved one.
    s.set_string("isLoginWithSaved", "FB");
    s.save();
}

std::string FacebookManager::Id_Getter() {
    return settings().get_string("FB_ID");
}

void FacebookManager::CallFBLogout() {
    auto& s = settings();
    // The setting is cleared even in a build without the service. The identity fields stay filled
    // until the next LoggedSuccefull.
    s.set_int("Facebook_Logged", 0);
    s.save();
    if (auto* fb = service())
        fb->log_out();
}
