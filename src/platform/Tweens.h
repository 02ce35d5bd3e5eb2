#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Vec.h"

namespace eng {

class Object;

enum class Ease { Linear, InOutExpo };

float ease(Ease e, float t);

enum class TweenKind { Move, Scale, Rotate };

// Small steppers bound to their object; the world advances them every frame in game time.
class Tweens {
public:
    using Callback = std::function<void()>;
    using Update = std::function<void(Vec2)>;

    // Moves, scales or rotates `target` to a local value over `duration` seconds. Replaces a running tween of the
    // same kind on the same object. A duration of 0 or less lands on the target at the next step.
    void to(Object& target, TweenKind kind, Vec3 end, float duration, Ease e = Ease::InOutExpo,
            Callback on_complete = {});
    // A two-component value from `from` to `end` at `speed` units a second, after `delay`; `update` gets each value.
    // A non-empty key replaces a running value tween of the same key on the same owner.
    void value(Object& owner, Vec2 from, Vec2 end, float speed, float delay, Update update, Callback on_complete = {},
               std::string_view key = {});
    // Ends the value tween of this key on this owner, leaving the owner's other tweens running.
    void stop_value(const Object& owner, std::string_view key);

    void step(float dt);
    // Drops every tween bound to these objects; costs what they hold, not what the table holds.
    void forget(const std::vector<Object*>& targets);
    void forget(const Object& target);
    bool running(const Object& target, TweenKind kind) const;
    bool running_value(const Object& owner, std::string_view key) const;
    size_t size() const { return tweens_.size() - dead_ + values_.size(); }

private:
    struct Tween {
        Object* target;
        TweenKind kind;
        Vec3 from;
        Vec3 end;
        float duration;
        float elapsed;
        bool started;
        Ease ease;
        Callback on_complete;
        bool dead;
    };
    struct ValueTween {
        Object* owner;
        std::string key;
        Vec2 from;
        Vec2 end;
        float speed;
        float delay;
        float elapsed;
        Update update;
        Callback on_complete;
        bool dead;
    };
    // In the order they were started; each object keeps where its tween of each kind is, so a busy table's
    // thousands are found at once and stepped in one sweep of memory. A dead one no object points at.
    std::vector<Tween> tweens_;
    size_t dead_ = 0;
    // Started by a callback while stepping; merged after the step.
    std::vector<Tween> incoming_;
    bool stepping_ = false;
    bool stepping_values_ = false;
    // In the order they were started, which is the order they step in.
    std::map<std::uint64_t, ValueTween> values_;
    // The value tweens of each owner, so that forgetting an object does not walk the whole table.
    std::unordered_map<const Object*, std::vector<std::uint64_t>> values_by_owner_;
    std::uint64_t next_value_ = 0;

    void forget_one(const Object* target);
    void kill(int slot);
    void add(Tween t);
    void compact();
    void drop_value(std::map<std::uint64_t, ValueTween>::iterator it);
    std::optional<std::uint64_t> find_value(const Object& owner, std::string_view key) const;
};

} // namespace eng
