#include "platform/Tweens.h"

#include <algorithm>
#include <cmath>

#include "platform/Object.h"

namespace eng {

float ease(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (e == Ease::Linear)
        return t;
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    if (t < 0.5f)
        return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
    return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
}

namespace {
Vec3& channel(Object& o, TweenKind kind) {
    switch (kind) {
    case TweenKind::Move:
        return o.position;
    case TweenKind::Scale:
        return o.scale;
    case TweenKind::Rotate:
        break;
    }
    return o.rotation;
}
} // namespace

void Tweens::to(Object& target, TweenKind kind, Vec3 end, float duration, Ease e, Callback on_complete) {
    for (auto& t : tweens_)
        if (t.target == &target && t.kind == kind)
            t.dead = true;
    tweens_.push_back({&target, kind, {}, end, duration, 0, false, e, std::move(on_complete), false});
}

void Tweens::value(Object& owner, Vec2 from, Vec2 end, float speed, float delay, Update update, Callback on_complete) {
    values_.push_back({&owner, from, end, speed, delay, 0, std::move(update), std::move(on_complete), false});
}

void Tweens::step(float dt) {
    // Callbacks may start new tweens: walk by index over what existed at the start.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        if (tweens_[i].dead)
            continue;
        Tween& t = tweens_[i];
        Vec3& value = channel(*t.target, t.kind);
        if (!t.started) {
            t.started = true;
            t.from = value;
        }
        t.elapsed += dt;
        const float progress = t.duration <= 0 ? 1.0f : std::min(1.0f, t.elapsed / t.duration);
        value = lerp(t.from, t.end, ease(t.ease, progress));
        if (progress >= 1.0f) {
            t.dead = true;
            if (t.on_complete) {
                auto done = std::move(t.on_complete);
                done(); // may push_back: t is no longer safe to touch
            }
        }
    }
    const size_t vcount = values_.size();
    for (size_t i = 0; i < vcount; ++i) {
        if (values_[i].dead)
            continue;
        ValueTween& v = values_[i];
        v.elapsed += dt;
        const float t = v.elapsed - v.delay;
        if (t < 0)
            continue;
        const float dx = v.end.x - v.from.x, dy = v.end.y - v.from.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float progress = (v.speed <= 0 || distance <= 0) ? 1.0f : std::min(1.0f, t * v.speed / distance);
        Vec2 now{v.from.x + dx * progress, v.from.y + dy * progress};
        auto update = v.update;
        const bool finished = progress >= 1.0f;
        if (finished)
            v.dead = true;
        auto done = finished ? std::move(v.on_complete) : Callback{};
        if (update)
            update(now);
        if (done)
            done();
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
    std::erase_if(values_, [](const ValueTween& v) { return v.dead; });
}

void Tweens::forget(const Object& target) {
    // Never called while stepping: objects go at the end of the frame.
    std::erase_if(tweens_, [&](const Tween& t) { return t.target == &target; });
    std::erase_if(values_, [&](const ValueTween& v) { return v.owner == &target; });
}

bool Tweens::running(const Object& target, TweenKind kind) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return !t.dead && t.target == &target && t.kind == kind; });
}

} // namespace eng
