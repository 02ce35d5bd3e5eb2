/*
 * Deals cards into one row: a throw launches the single flying card, slides the row once its
 * places are full, and half a second later lands a card in the row and hides the flying one.
 */
#include "table/Anim_Maker.h"

#include "platform/World.h"
#include "table/CardFlight.h"

namespace {
constexpr float kRowY = 12.8f;
} // namespace

void Anim_Maker::start() {
    counter = 0;
    Rotate_Counter = 0;
}

void Anim_Maker::Bet_Card_Anim() {
    if (!Main_Card || Positions_Cards.empty())
        return;
    CardFlight::Launch(*Main_Card, Positions_Cards, kRowY, counter);
    // Counts the card now taking off: with 5 places, the sixth throw (counter 5) gives shift 1, so
    // the row starts sliding before that card lands.
    const int shift = CardFlight::Shift(counter + 1, Positions_Cards.size());
    if (shift != Rotate_Counter) {
        Rotate_Counter = shift;
        if (Parent) {
            // This animator slides at the distance of its target from 0, in units a second.
            const float speed = CardFlight::kPitch * static_cast<float>(Rotate_Counter);
            CardFlight::Slide(*Parent, Rotate_Counter, speed, [this](eng::Vec2 p) { MoveBallTitle(p); });
        }
    }
    // The routine gets the number from before the increment, so later throws do not change where
    // this card lands.
    eng::world().start_routine(object(), Wait_(counter++));
}

void Anim_Maker::MoveBallTitle(eng::Vec2 position) {
    if (Parent)
        Parent->position = {position.x, position.y, 0};
}

eng::Routine Anim_Maker::Wait_(int n) {
    co_await eng::wait(0.5);
    if (Parent && Card_Pool)
        CardFlight::Land(*Parent, *Card_Pool, Positions_Cards, n);
    if (Main_Card)
        Main_Card->set_active(false);
}
