#include "table/Time_Manager.h"

#include "platform/Object.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "table/Bet_Handler.h"

void Time_Manager::awake() {
    if (Timer_IMG)
        Timer_IMG->fill = 1;
    paused = true;
}

void Time_Manager::Set_timer_img(int time) {
    if (!Timer_IMG)
        return;
    Timer_IMG->sprite = Green;
    TOtal_Time = static_cast<float>(time);
    Timer_IMG->fill = 1;
    paused = false;
}

void Time_Manager::update() {
    const bool running = !paused;
    if (running)
        updateClock();
    if (Timer_IMG)
        Timer_IMG->object().set_active(running);
}

void Time_Manager::updateClock() {
    if (!Timer_IMG)
        return;
    // A window of 0 s or less is over at once: dividing by it would give an infinite or negative step, and a
    // negative one would never empty the ring.
    minus = TOtal_Time > 0 ? eng::world().delta_time() / TOtal_Time : Timer_IMG->fill;
    Timer_IMG->fill -= minus;
    if (Timer_IMG->fill < 0.5f)
        Timer_IMG->sprite = Yellow;
    if (Timer_IMG->fill < 0.25f)
        Timer_IMG->sprite = Red;
    if (Timer_IMG->fill <= 0) {
        Timer_IMG->fill = 0;
        paused = true;
        if (object().name == "0" && Bet_Handler::Inst)
            Bet_Handler::Inst->Open_Close_Anim("Close");
    }
}
