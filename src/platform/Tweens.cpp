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
    const Key key{&target, kind};
    Tween t{{}, end, duration, 0, false, e, std::move(on_complete), false};
    if (!stepping_) {
        tweens_.insert_or_assign(key, std::move(t));
        return;
    }
    if (auto it = tweens_.find(key); it != tweens_.end())
        it->second.dead = true;
    incoming_.emplace_back(key, std::move(t));
}

void Tweens::value(Object& owner, Vec2 from, Vec2 end, float speed, float delay, Update update, Callback on_complete) {
    values_.push_back({&owner, from, end, speed, delay, 0, std::move(update), std::move(on_complete), false});
}

void Tweens::step(float dt) {
    stepping_ = true;
    for (auto& [key, t] : tweens_) {
        if (t.dead)
            continue;
        Vec3& value = channel(*key.target, key.kind);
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
                done(); // new tweens it starts wait in incoming_
            }
        }
    }
    stepping_ = false;
    std::erase_if(tweens_, [](const auto& entry) { return entry.second.dead; });
    for (auto& [key, t] : incoming_)
        tweens_.insert_or_assign(key, std::move(t));
    incoming_.clear();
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
    std::erase_if(values_, [](const ValueTween& v) { return v.dead; });
}

void Tweens::forget(const std::unordered_set<const Object*>& targets) {
    if (stepping_) {
        // From a callback: the step is walking the table, so only mark.
        for (auto& [key, t] : tweens_)
            if (targets.count(key.target))
                t.dead = true;
        std::erase_if(incoming_, [&](const auto& entry) { return targets.count(entry.first.target) > 0; });
        for (auto& v : values_)
            if (targets.count(v.owner))
                v.dead = true;
        return;
    }
    std::erase_if(tweens_, [&](const auto& entry) { return targets.count(entry.first.target) > 0; });
    std::erase_if(values_, [&](const ValueTween& v) { return targets.count(v.owner) > 0; });
}

bool Tweens::running(const Object& target, TweenKind kind) const {
    auto it = tweens_.find(Key{const_cast<Object*>(&target), kind});
    return it != tweens_.end() && !it->second.dead;
}

} // namespace eng
