#pragma once
#include <functional>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "platform/Routine.h"

// The login controller of the loading screen.
class CheckLoginType : public eng::Behaviour {
public:
    static inline CheckLoginType* instance = nullptr;

    eng::Object* LoginTypePopup = nullptr;
    eng::Object* LoadingSceen = nullptr;
    eng::Template Socket;

    void awake() override { bind_instance(instance); }
    void start() override;

    // Run as a routine of the connection manager at the first start, of this controller on later ones.
    static eng::Routine _checkLogin(eng::Object& owner);
    static eng::Routine SavedLogin();
    void _Login_Button_click(const std::string& loginType);
    static void CustomLogin(const std::string& str);

    // Start the Facebook sign-in and sign out of it (the kept token forgotten); wired by the app, which knows the
    // identity area.
    static inline std::function<void()> start_facebook;
    static inline std::function<void()> sign_out_facebook;
    // Goes on with a sign-in that left the client before this start (a page's redirect to the dialog), when the
    // platform has one; the saved login and the chooser follow as usual. Wired by the app; empty: none.
    static inline std::function<void()> ResumeLogin;
};
