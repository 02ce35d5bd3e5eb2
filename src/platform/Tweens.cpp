/*
 * Advances two sorts of animation in one step: first tweens that write an object's position, scale
 * or rotation, then value tweens that pass a two-component value to a callback. Callbacks may
 * start, stop or forget tweens in the middle of a step, so a tween in the list being walked is
 * then only marked dead and erased by a later sweep. The first sort is found through the slot
 * index its object keeps, the second through a rising id that also sets its order.
 */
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
    // The exponential only comes near its ends (about 0.0005 at 0), so both ends are returned
    // exactly.
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // The halves mirror each other and meet at 0.5: 0.25 gives 0.5 * 2^-5, about 0.016, and 0.75
    // gives about 0.984.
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
    Tween t{&target, kind, {}, end, duration, 0, false, e, std::move(on_complete), false};
    int& slot = target.tween_slot_[static_cast<int>(kind)];
    // Outside a step the new tween takes over the old one's place, so the object's slot stays
    // right and nothing has to be swept.
    if (!stepping_ && slot >= 0) {
        tweens_[static_cast<size_t>(slot)] = std::move(t); // the replaced one never completes
        return;
    }
    if (slot >= 0)
        kill(slot);
    if (stepping_) {
        // An incoming tween has no slot yet, so an earlier one from this same step has to be
        // searched for; otherwise two would end up driving one channel.
        std::erase_if(incoming_, [&](const Tween& i) { return i.target == &target && i.kind == kind; });
        incoming_.push_back(std::move(t));
        return;
    }
    add(std::move(t));
}

void Tweens::add(Tween t) {
    t.target->tween_slot_[static_cast<int>(t.kind)] = static_cast<int>(tweens_.size());
    tweens_.push_back(std::move(t));
}

// Marks the entry instead of erasing it, which keeps the other objects' slot indices valid. The
// target's slot is cleared here because compact() does not touch the target of a dead entry.
void Tweens::kill(int slot) {
    Tween& t = tweens_[static_cast<size_t>(slot)];
    if (t.dead)
        return;
    t.dead = true;
    t.target->tween_slot_[static_cast<int>(t.kind)] = -1;
    t.on_complete = {};
    ++dead_;
}

void Tweens::compact() {
    if (dead_ == 0)
        return;
    // A dead one's object may be gone: only the living are touched.
    size_t out = 0;
    // Moves the living down in order and rewrites their slots: with entry 1 of 0, 1, 2 dead, entry
    // 2 becomes 1 and its object's slot follows.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].dead)
            continue;
        if (out != i)
            tweens_[out] = std::move(tweens_[i]);
        tweens_[out].target->tween_slot_[static_cast<int>(tweens_[out].kind)] = static_cast<int>(out);
        ++out;
    }
    tweens_.resize(out);
    dead_ = 0;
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
    // Dead entries stay listed until the sweep, so a key restarted during a step can appear twice;
    // only the living one counts.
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

// The owner pointer serves only as a lookup key and is not dereferenced, so the object itself may
// already be gone.
void Tweens::drop_value(std::map<std::uint64_t, ValueTween>::iterator it) {
    if (auto ids = values_by_owner_.find(it->second.owner); ids != values_by_owner_.end()) {
        std::erase(ids->second, it->first);
        if (ids->second.empty())
            values_by_owner_.erase(ids);
    }
    values_.erase(it);
}

void Tweens::step(float dt) {
    compact();
    stepping_ = true;
    for (size_t i = 0, n = tweens_.size(); i < n; ++i) {
        Tween& t = tweens_[i];
        if (t.dead)
            continue;
        Vec3& value = channel(*t.target, t.kind);
        // The start value is read at the first step, not in to(), so the motion begins from
        // wherever the object is by then.
        if (!t.started) {
            t.started = true;
            t.from = value;
        }
        t.elapsed += dt;
        const float progress = t.duration <= 0 ? 1.0f : std::min(1.0f, t.elapsed / t.duration);
        value = lerp(t.from, t.end, ease(t.ease, progress));
        if (progress >= 1.0f) {
            // The callback is taken out before kill() clears it, and runs after the slot is free,
            // so inside it running() is already false for this kind.
            auto done = std::move(t.on_complete);
            kill(static_cast<int>(i));
            if (done)
                done(); // new tweens it starts wait in incoming_
        }
    }
    stepping_ = false;
    compact();
    for (Tween& t : incoming_)
        add(std::move(t));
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
        // From (0,0) to (30,40) the distance is 50; at speed 100, a quarter second past the delay
        // gives progress 0.5 and the value (15,20).
        const float progress = (v.speed <= 0 || distance <= 0) ? 1.0f : std::min(1.0f, t * v.speed / distance);
        Vec2 now{v.from.x + dx * progress, v.from.y + dy * progress};
        auto update = v.update;
        const bool finished = progress >= 1.0f;
        // Marked dead before the callbacks run, so a restart under the same key from inside them
        // makes a new entry instead of stopping this one.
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
        // The next position is taken first, since dropping the entry invalidates its iterator.
        auto next = std::next(it);
        if (it->second.dead)
            drop_value(it);
        it = next;
    }
}

void Tweens::forget_one(const Object* target) {
    for (int slot : target->tween_slot_)
        if (slot >= 0)
            kill(slot); // the step may be walking the list: it goes at the next sweep
    if (values_by_owner_.empty())
        return;
    auto ids = values_by_owner_.find(target);
    if (ids == values_by_owner_.end())
        return;
    // During the value step the ids stay listed as well; the sweep after it removes both the
    // entries and the list.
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
    // Incoming tweens have no slot for forget_one() to follow, and they exist only while stepping.
    if (stepping_)
        std::erase_if(incoming_, [&](const Tween& t) { return t.target == &target; });
}

void Tweens::forget(const std::vector<Object*>& targets) {
    for (const Object* target : targets)
        forget_one(target);
    if (stepping_ && !incoming_.empty())
        for (const Object* target : targets)
            std::erase_if(incoming_, [&](const Tween& t) { return t.target == target; });
}

bool Tweens::running(const Object& target, TweenKind kind) const {
    return target.tween_slot_[static_cast<int>(kind)] >= 0;
}

} // namespace eng
