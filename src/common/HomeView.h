#pragma once
#include "platform/Object.h"

// The parts of the home screen that the screens of other areas built into it use: the social screens (the
// friends screen and its rows, the notification badge) and the Facebook identity (the busy overlay). The home
// screen's controller is the one home screen and `current` while it lives.
class HomeView {
public:
    static inline HomeView* current = nullptr;

    eng::Object* Loader = nullptr;               // the busy overlay, over every popup
    eng::Object* Friend_List_Screen = nullptr;   // the friends screen, hidden until the first "FL" answer
    eng::Object* Friend_List_Parent = nullptr;   // the container of friend and request rows
    eng::Template Friend_List_Row;               // a friend row
    eng::Object* Notification_Counter = nullptr; // the unread badge; its first child holds the count

    // Signed in with Facebook: the remembered login is the Facebook one.
    static bool signed_in_with_facebook();
    // The home screen's Facebook log-in invitations (leaderboard, friends): start the Facebook sign-in.
    static void facebook_sign_in();

protected:
    HomeView() = default;
    HomeView(const HomeView&) = default;
    HomeView& operator=(const HomeView&) = default;
    ~HomeView() {
        if (current == this)
            current = nullptr;
    }
};
