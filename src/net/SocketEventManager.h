#pragma once
#include "platform/Behaviour.h"
#include "platform/Json.h"

namespace eng {
class JsonText;
}

// The request builder of the sign-in and rejoin requests; each returns a finished envelope.
class SocketEventManager : public eng::Behaviour {
public:
    static inline SocketEventManager* Inst = nullptr;

    void awake() override { bind_instance(Inst); }

    eng::Json GuestSignUp() const;
    eng::Json ThirdPartSignUp() const;
    eng::Json RE_JoinTable() const;
    eng::Json RE_JoinTable____After_internetLost() const;

    // The e-mail address obtained from Facebook in this run ("" when none); each sign-in clears it.
    static inline std::string facebook_email;

    // The member of the sign-in requests and answers that carries the game server's secret for this device: the
    // device id names the device, the secret proves it.
    static constexpr const char* kDeviceSecret = "secret";
    // Keeps the secret a sign-in answer issued, in the credential store (never the settings or the log).
    static void keep_secret(const eng::JsonText& answer);
};
