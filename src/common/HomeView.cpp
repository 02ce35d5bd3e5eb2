#include "common/HomeView.h"

#include "net/CheckLoginType.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/World.h"

bool HomeView::Signed_In_With_Facebook() {
    return eng::world().services().settings->get_string("isLoginWithSaved") == "FB";
}

void HomeView::Facebook_Sign_In() {
    if (CheckLoginType::StartFacebook)
        CheckLoginType::StartFacebook();
    else
        eng::Log::write("facebook sign-in is not available in this build");
}
