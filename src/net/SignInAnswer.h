#pragma once
#include "platform/Json.h"

// The server's sign-in answers ("GSP", "TPSP") and the forced logout.
class SignInAnswer {
public:
    static void Handle(const eng::Json& e);
    static void HandleLogout(const eng::Json& e);
};
