#pragma once
#include "platform/Behaviour.h"
#include "platform/Json.h"

// The request builder of the sign-in and rejoin requests; each returns a finished envelope.
class SocketEventManager : public eng::Behaviour {
public:
    static inline SocketEventManager* Inst = nullptr;

    void awake() override { bind_instance(Inst); }

    eng::Json GuestSignUp() const;
    eng::Json ThirdPartSignUp() const;
    eng::Json RE_JoinTable() const;
    eng::Json RE_JoinTable____After_internetLost() const;

    // The e-mail address obtained from Facebook in this run ("" when none).
    static inline std::string Facebook_Email;
};
