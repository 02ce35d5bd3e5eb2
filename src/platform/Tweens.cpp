#include "platform/Tweens.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

void Tweens::value(Object& owner, Vec2 from, Vec2 end, float speed, float delay, Update update, Callback on_complete,
                   std::string_view key) {
    if (!key.empty())
        stop_value(owner, key);
    const std::uint64_t id = next_value_++;
    values_.emplace_hint(values_.end(), id,
                         ValueTween{&owner, std::string(key), from, end, speed, delay, 0, std::move(update),
                                    std::move(on_complete), false});
    values_by_owner_[&owner].push_back(id);
}

std::optional<std::uint64_t> Tweens::find_value(const Object& owner, std::string_view key) const {
    auto ids = values_by_owner_.find(&owner);
    if (ids == values_by_owner_.end())
        return std::nullopt;
    for (std::uint64_t id : ids->second)
        if (auto it = values_.find(id); it != values_.end() && !it->second.dead && it->second.key == key)
            return id;
    return std::nullopt;
}

void Tweens::stop_value(const Object& owner, std::string_view key) {
    auto id = find_value(owner, key);
    if (!id)
        return;
    auto it = values_.find(*id);
    if (stepping_values_)
        it->second.dead = true; // the step is walking the list: it goes after the step
    else
        drop_value(it);
}

bool Tweens::running_value(const Object& owner, std::string_view key) const {
    return find_value(owner, key).has_value();
}

void Tweens::drop_value(std::map<std::uint64_t, ValueTween>::iterator it) {
    if (auto ids = values_by_owner_.find(it->second.owner); ids != values_by_owner_.end()) {
        std::erase(ids->second, it->first);
        if (ids->second.empty())
            values_by_owner_.erase(ids);
    }
    values_.erase(it);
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
    // Value tweens started by a callback wait for the next step.
    const std::uint64_t stop = next_value_;
    stepping_values_ = true;
    for (auto it = values_.begin(); it != values_.end() && it->first < stop; ++it) {
        ValueTween& v = it->second;
        if (v.dead)
            continue;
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
    stepping_values_ = false;
    for (auto it = values_.begin(); it != values_.end();) {
        auto next = std::next(it);
        if (it->second.dead)
            drop_value(it);
        it = next;
    }
}

void Tweens::forget_one(const Object* target) {
    for (TweenKind kind : {TweenKind::Move, TweenKind::Scale, TweenKind::Rotate}) {
        auto it = tweens_.find(Key{const_cast<Object*>(target), kind});
        if (it == tweens_.end())
            continue;
        if (stepping_)
            it->second.dead = true; // the step is walking the table, so only mark
        else
            tweens_.erase(it);
    }
    auto ids = values_by_owner_.find(target);
    if (ids == values_by_owner_.end())
        return;
    if (stepping_values_) {
        for (std::uint64_t id : ids->second)
            if (auto it = values_.find(id); it != values_.end())
                it->second.dead = true;
        return;
    }
    for (std::uint64_t id : ids->second)
        values_.erase(id);
    values_by_owner_.erase(ids);
}

void Tweens::forget(const Object& target) {
    forget_one(&target);
    if (stepping_)
        std::erase_if(incoming_, [&](const auto& entry) { return entry.first.target == &target; });
}

void Tweens::forget(const std::unordered_set<const Object*>& targets) {
    for (const Object* target : targets)
        forget_one(target);
    if (stepping_)
        std::erase_if(incoming_, [&](const auto& entry) { return targets.count(entry.first.target) > 0; });
}

bool Tweens::running(const Object& target, TweenKind kind) const {
    auto it = tweens_.find(Key{const_cast<Object*>(&target), kind});
    return it != tweens_.end() && !it->second.dead;
}

} // namespace eng
