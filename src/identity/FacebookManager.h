#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/Facebook.h"

// The Facebook sign-in: log-in with read permissions, the profile and picture from the Graph API kept in the
// settings store, then the Facebook sign-in request. Lives on the connection object.
class FacebookManager : public eng::Behaviour {
public:
    static inline FacebookManager* instance = nullptr;
    static constexpr const char* kSignInFailed = "Facebook sign-in failed. Please try again.";

    std::string FB_photoURL;
    std::string FB_first_name;
    std::string FB_ID;
    std::string FB_gender;
    std::string FB_email;
    // A log-in dialog is in progress: a second one is not started.
    bool loginOnce = false;
    std::string LastResponse;
    // The user id of the current access token, taken after a successful log-in.
    static inline std::string userID;
    std::string Status = "Ready";

    void awake() override { bind_instance(instance); }

    void CallFBInit();
    void OnInitComplete();
    void CallFBLogin();
    // Kept on purpose, a given operation: what a Facebook log-in button of scene data calls; ours call start_sign_in.
    void Login_Button();
    void HandleResult(const eng::FacebookResult* result);
    void LoggedSuccefull();
    void GetMailIDButton();
    void GetPicture(const std::string& id);
    void graphCallback(const eng::FacebookResult& result);
    void ProfilePhotoCallback(const eng::FacebookResult& result);
    void SendData();
    // Kept on purpose, a given operation: "FB_ID" read back. The "TPSP" builder, in net/ below this area, reads the
    // setting itself.
    static std::string Id_Getter();
    void CallFBLogout();

    // The chooser's and the home menu's sign-in: initialises the service the first time, else logs in again, so
    // the button works after a cancelled or failed dialog.
    void start_sign_in();
};
