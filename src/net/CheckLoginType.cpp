/*
 * Decides how the player signs in when the loading screen starts. The first start creates the
 * connection object, whose discovery later launches _checkLogin; later starts launch it directly.
 * After a one-second pause SavedLogin either repeats the stored kind of login or opens the
 * chooser, whose buttons end in _Login_Button_click.
 */
#include "net/CheckLoginType.h"

#include "core/Live.h"
#include "core/SoundManager.h"
#include "net/SocketEventManager.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/World.h"

void CheckLoginType::start() {
    eng::Log::write("CheckLoginType Start");
    auto& w = eng::world();
    if (w.persistent_root().find("SocketIO")) {
        eng::Log::write("CheckLoginType else");
        // The connection object outlived an earlier scene and will not run discovery again, so
        // this controller has to start the check itself.
        w.start_routine(object(), _checkLogin(object()));
        return;
    }
    eng::Log::write("Instantiate(Socket)");
    w.instantiate(Socket, w.scene_root(), "SocketIO");
}

eng::Routine CheckLoginType::_checkLogin(eng::Object& owner) {
    eng::Log::write("_checkLogin");
    co_await eng::wait(1.0);
    eng::world().start_routine(owner, SavedLogin());
}

eng::Routine CheckLoginType::SavedLogin() {
    if (ResumeLogin)
        ResumeLogin();
    auto* settings = eng::world().services().settings;
    if (!settings->has("isLoginWithSaved")) {
        // The routine may run on the connection object, which outlives this scene, so the
        // controller is looked up after the wait.
        co_await eng::wait(2.0);
        if (instance && instance->LoginTypePopup)
            instance->LoginTypePopup->set_active(true);
        co_return;
    }
    const std::string saved = settings->get_string("isLoginWithSaved");
    if (saved == "GSP" || saved == "FB")
        CustomLogin(saved);
}

void CheckLoginType::_Login_Button_click(const std::string& loginType) {
    SoundManager::Click();
    if (loginType == "facebook") {
        if (start_facebook)
            start_facebook();
        else
            eng::Log::write("facebook sign-in is not available in this build");
        return;
    }
    if (loginType != "guest")
        return;
    auto msg = Live(SocketEventManager::Inst, "SocketEventManager").GuestSignUp();
    auto* settings = eng::world().services().settings;
    // SavedLogin finds this value at the next start and signs in as guest without showing the
    // chooser.
    settings->set_string("isLoginWithSaved", "GSP");
    settings->save();
    Live(SocketHandler::Instance, "SocketHandler").send_when_open(msg);
}

void CheckLoginType::CustomLogin(const std::string& str) {
    auto& builder = Live(SocketEventManager::Inst, "SocketEventManager");
    auto& handler = Live(SocketHandler::Instance, "SocketHandler");
    if (str == "GSP")
        handler.send_when_open(builder.GuestSignUp());
    else if (str == "FB")
        handler.send_when_open(builder.ThirdPartSignUp());
}
