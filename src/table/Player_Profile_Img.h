#pragma once
#include <string>

#include "table/SeatWidget.h"

namespace eng {
class Object;
} // namespace eng

// The widget of the player's own seat, seat 0 (its object is named "0").
class Player_Profile_Img : public SeatWidget {
public:
    static inline Player_Profile_Img* Inst = nullptr;

    // While a table is loaded, the picture loader asks this widget's rule about the own seat.
    void awake() override;
    void on_destroy() override;

    // The picture loader's own-seat rule, run when a picture load starts on `loader_object`: on the own seat
    // (named "0", carrying this widget) the footer and the stand-up button are shown exactly when the seat's
    // player is the local player. Any other object: nothing.
    static void Own_Seat_Rule(const eng::Object& loader_object);

protected:
    bool Own_Seat() const override { return true; }
    std::string empty_seat_picture() const override;
};
