#pragma once
#include <string>

#include "table/SeatWidget.h"

// The widget of every seat but the player's own.
class Opp_Profile_Img : public SeatWidget {
public:
    // The last opponent widget created; the own-seat widget borrows its invitation picture.
    static inline Opp_Profile_Img* Inst = nullptr;

    std::string Invite_Frnd; // the picture of an empty seat

    void awake() override { bind_instance(Inst); }

protected:
    bool Own_Seat() const override { return false; }
    std::string empty_seat_picture() const override { return Invite_Frnd; }
};
