#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Image;
class Object;
} // namespace eng

// A seat's turn timer: a ring that empties over the betting window, green, then yellow below half, red below a
// quarter. Also holds the seat's win mark.
class Time_Manager : public eng::Behaviour {
public:
    eng::Image* Timer_IMG = nullptr; // the ring; shown only while the timer runs
    std::string Green, Yellow, Red;  // the ring's pictures
    eng::Object* Win = nullptr;      // the seat's win mark
    bool paused = true;
    float minus = 0;      // the fill taken away in the last frame
    float TOtal_Time = 0; // seconds of the running turn

    void awake() override;
    void update() override;

    void Set_timer_img(int time);
    void updateClock();
};
