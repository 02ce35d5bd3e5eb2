/*
 * Tells from the saved settings whether Facebook was the login, and starts its sign-in through a
 * hook that may be empty.
 */
#include "common/HomeView.h"

#include "net/CheckLoginType.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/World.h"

bool HomeView::signed_in_with_facebook() {
    return eng::world().services().settings->get_string("isLoginWithSaved") == "FB";
}

void HomeView::facebook_sign_in() {
    if (CheckLoginType::start_facebook)
        CheckLoginType::start_facebook();
    else
        eng::Log::write("facebook sign-in is not available in this build");
}
