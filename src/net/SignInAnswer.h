#pragma once
#include "platform/JsonText.h"

// The server's sign-in answers ("GSP", "TPSP") and the forced logout.
class SignInAnswer {
public:
    static void Handle(const eng::JsonText& e);
    static void handle_logout(const eng::JsonText& e);
};
