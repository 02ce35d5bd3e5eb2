#include "table/Anim_Maker.h"

#include <algorithm>
#include <cmath>

#include "platform/LineLayout.h"
#include "platform/World.h"

namespace {
constexpr float kPitch = 55;
constexpr float kRowY = 12.8f;
} // namespace

void Anim_Maker::start() {
    counter = 0;
    Rotate_Counter = 0;
}

void Anim_Maker::Bet_Card_Anim() {
    if (!Main_Card || Positions_Cards.empty())
        return;
    auto& tweens = eng::world().tweens();
    eng::Object& flying = *Main_Card;
    flying.position = {0, 201, 0};
    flying.scale = {0.6f, 0.6f, 0.6f};
    flying.rotation = {0, 0, 180};
    flying.set_active(true);
    tweens.to(flying, eng::TweenKind::Scale, {1, 1, 1}, 0.5f, eng::Ease::Linear);
    const int last = static_cast<int>(Positions_Cards.size()) - 1;
    if (counter <= 4) {
        tweens.to(flying, eng::TweenKind::Move,
                  {Positions_Cards[static_cast<size_t>(std::min(counter, last))], kRowY, 0}, 0.5f, eng::Ease::Linear);
    } else {
        ++Rotate_Counter;
        if (Parent) {
            const float target = -kPitch * static_cast<float>(Rotate_Counter);
            // The newer shift takes over from where the row is; the row's other tweens run on.
            tweens.value(
                *Parent, {Parent->position.x, Parent->position.y}, {target, 0}, std::fabs(target), 0.1f,
                [this](eng::Vec2 p) { MoveBallTitle(p); }, {}, "shift");
        }
        tweens.to(flying, eng::TweenKind::Move, {Positions_Cards[static_cast<size_t>(std::min(5, last))], kRowY, 0},
                  0.5f, eng::Ease::Linear);
    }
    ++counter;
    eng::world().start_routine(object(), Wait_());
}

void Anim_Maker::MoveBallTitle(eng::Vec2 position) {
    if (Parent)
        Parent->position = {position.x, position.y, 0};
}

eng::Routine Anim_Maker::Wait_() {
    co_await eng::wait(0.5);
    if (Parent) {
        eng::world().instantiate(Card_Template, *Parent, "Card");
        eng::lay_out_line(*Parent, {Positions_Cards.empty() ? 0 : Positions_Cards.front(), 0}, {kPitch, 0});
    }
    if (Main_Card)
        Main_Card->set_active(false);
}
