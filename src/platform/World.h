#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/MainQueue.h"
#include "platform/Object.h"
#include "platform/ObjectPool.h"
#include "platform/PopupStack.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Routines.h"
#include "platform/Tweens.h"

namespace eng {

class Behaviour;
class Services;

using SceneBuilder = std::function<void(Object& scene_root)>;

// The engine: the scene tree, the frame, clocks, routines, delayed calls, tweens and the services.
class World {
public:
    explicit World(Services& services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of this process (one at a time). current() when there is none is a programming error.
    static World& current();
    static World* current_or_null();

    Services& services() const { return services_; }
    MainQueue& queue() { return queue_; }
    Random& random() { return random_; }
    Tweens& tweens() { return tweens_; }
    PopupStack& popups() { return popups_; }
    const PopupStack& popups() const { return popups_; }

    // Scenes.
    void register_scene(const std::string& name, SceneBuilder builder);
    // Replaces the current scene at the end of this frame (the first call loads at once: there is nothing to keep).
    void load_scene(const std::string& name);
    const std::string& active_scene() const { return active_scene_; }
    // A scene change was asked for and takes effect at the end of this frame.
    bool scene_change_pending() const { return !pending_scene_.empty(); }
    Object& scene_root() { return *scene_root_; }
    Object& persistent_root() { return *persistent_root_; }
    // Keeps an object (a root of the scene) across scene changes.
    void keep_across_scenes(Object& object);

    // A new object under `parent` built by `tmpl`; its controllers wake at once.
    Object& instantiate(const Template& tmpl, Object& parent, const std::string& name);
    // The same from a pool: a tree given back is taken again, reset as built; destroy() gives it back.
    Object& instantiate(ObjectPool& pool, Object& parent, const std::string& name);
    // An object named `name` anywhere in the scene or among the persistent objects, shown ones first.
    Object* find_by_name(const std::string& name) const;
    // The tree walk used by lookups and the automation driver: persistent roots, then the scene.
    void each_object(const std::function<void(Object&)>& fn) const;

    // Time.
    double game_time() const { return game_time_; }
    double real_time() const { return real_time_; }
    float delta_time() const { return delta_; }
    float time_scale = 1.0f;
    long frame_count() const { return frame_count_; }

    // One frame, `real_dt` seconds after the last one.
    void frame(double real_dt);
    // Real seconds until a timed thing (a routine's or a delayed call's time) is due: 0 while a tween runs, a
    // routine waits for a frame, a shown controller waits to start or the back key waits; infinity when only a
    // posted task or a person can change anything. Controllers that look at the clock in update() are not
    // counted: a loop that waits on this still runs a frame now and then.
    double due_in() const;

    // Routines and delayed calls, owned by an object and ended with it.
    void start_routine(Object& owner, Routine routine);
    // The same, ending first the owner's routine started with the same key, if one still runs: a new countdown
    // takes over from the old. The key is a literal; a routine never restarts its own key.
    void start_routine(Object& owner, Routine routine, const char* key);
    void invoke(Object& owner, double delay, std::function<void()> fn, std::string name = {});
    void cancel_invoke(Object& owner, const std::string& name);
    bool is_invoking(const Object& owner, const std::string& name) const;
    size_t routine_count() const { return routines_.count(); }

    // Application notices, passed on to every live controller.
    void notify_pause(bool paused);
    void notify_focus(bool focused);

    // The back key of the device: true during the frame after it was pressed.
    bool back_pressed() const { return back_pressed_; }
    void press_back() { back_next_frame_ = true; }

    // The global state as the automation driver's `state` prints it (set by the game).
    std::function<Json()> state_provider;

    // Internal: used by Object and Behaviour.
    void queue_destroy(Object& object);
    void wake(Behaviour& behaviour);
    void forget(Behaviour& behaviour);

private:
    struct Invoke {
        Object* owner;
        double due;
        std::function<void()> fn;
        std::string name;
        bool dead;
    };

    void wake_tree(Object& root);
    void run_invokes();
    void destroy_pending();
    void release_object(Object& object);
    void release_objects(const std::vector<Object*>& roots);
    void free_roots(const std::vector<Object*>& roots);
    void swap_scene();
    void start_fresh();

    Services& services_;
    MainQueue queue_;
    Random random_;
    Tweens tweens_;
    Routines routines_;
    PopupStack popups_;
    std::unique_ptr<Object> scene_root_;
    std::unique_ptr<Object> persistent_root_;
    std::map<std::string, SceneBuilder> scenes_;
    std::string active_scene_;
    std::string pending_scene_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Behaviour*> fresh_;
    std::vector<Invoke> invokes_;
    std::vector<Object*> doomed_;
    // Scratch lists of the destroy pass, kept so that a frame allocates none; and the mark of the last pass.
    std::vector<Object*> batch_, roots_, subtree_;
    std::uint64_t mark_ = 0;
    double game_time_ = 0;
    double real_time_ = 0;
    float delta_ = 0;
    long frame_count_ = 0;
    bool back_pressed_ = false;
    bool back_next_frame_ = false;
};

// Shorthand for the current world.
inline World& world() {
    return World::current();
}

} // namespace eng
