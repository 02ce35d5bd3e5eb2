#include "platform/World.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "platform/Behaviour.h"
#include "platform/Log.h"

namespace eng {
namespace {
World* g_current = nullptr;
} // namespace

World::World(Services& services)
    : services_(services), scene_root_(std::make_unique<Object>("scene")),
      persistent_root_(std::make_unique<Object>("persistent")) {
    scene_root_->world_ = this;
    persistent_root_->world_ = this;
    scene_root_->awoken_ = true;
    persistent_root_->awoken_ = true;
    g_current = this;
}

World::~World() {
    // Controllers' on_destroy may still look at the world.
    release_object(*scene_root_);
    release_object(*persistent_root_);
    for (auto& r : routines_)
        r.handle.destroy();
    routines_.clear();
    scene_root_.reset();
    persistent_root_.reset();
    if (g_current == this)
        g_current = nullptr;
}

World& World::current() {
    if (!g_current)
        throw std::logic_error("no world");
    return *g_current;
}

World* World::current_or_null() {
    return g_current;
}

void World::register_scene(const std::string& name, SceneBuilder builder) {
    scenes_[name] = std::move(builder);
}

void World::load_scene(const std::string& name) {
    if (!scenes_.count(name)) {
        Log::write("load_scene: no scene named " + name);
        return;
    }
    pending_scene_ = name;
    if (active_scene_.empty())
        swap_scene();
}

void World::keep_across_scenes(Object& object) {
    if (object.parent() == persistent_root_.get())
        return;
    object.set_parent(*persistent_root_);
}

Object& World::instantiate(const Template& tmpl, Object& parent, const std::string& name) {
    Object& root = parent.add_child(name);
    if (tmpl)
        tmpl(root);
    wake_tree(root);
    return root;
}

Object* World::find_by_name(const std::string& name) const {
    Object* hidden = nullptr;
    Object* shown = nullptr;
    each_object([&](Object& o) {
        if (o.name != name || o.destroy_pending())
            return;
        if (o.shown()) {
            if (!shown)
                shown = &o;
        } else if (!hidden) {
            hidden = &o;
        }
    });
    return shown ? shown : hidden;
}

void World::each_object(const std::function<void(Object&)>& fn) const {
    std::function<void(Object&)> walk = [&](Object& o) {
        fn(o);
        for (auto& c : o.children())
            walk(*c);
    };
    for (auto& c : persistent_root_->children())
        walk(*c);
    for (auto& c : scene_root_->children())
        walk(*c);
}

void World::wake_tree(Object& root) {
    std::vector<Object*> stack{&root};
    std::vector<Behaviour*> woken;
    // Set world pointers and collect controllers depth first, then wake them in that order.
    std::function<void(Object&)> walk = [&](Object& o) {
        o.world_ = this;
        o.awoken_ = true;
        for (auto& c : o.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()))
                woken.push_back(b);
        for (auto& c : o.children())
            walk(*c);
    };
    walk(root);
    for (Behaviour* b : woken)
        wake(*b);
}

void World::wake(Behaviour& b) {
    if (b.live_)
        return;
    b.live_ = true;
    behaviours_.push_back(&b);
    fresh_.push_back(&b);
    b.awake();
}

void World::forget(Behaviour& b) {
    b.live_ = false;
    std::replace(behaviours_.begin(), behaviours_.end(), &b, static_cast<Behaviour*>(nullptr));
    std::replace(fresh_.begin(), fresh_.end(), &b, static_cast<Behaviour*>(nullptr));
}

void World::frame(double real_dt) {
    ++frame_count_;
    real_dt = std::max(0.0, real_dt);
    delta_ = static_cast<float>(real_dt * time_scale);
    real_time_ += real_dt;
    game_time_ += delta_;
    back_pressed_ = back_next_frame_;
    back_next_frame_ = false;

    // 1) what other threads posted, in arrival order
    queue_.drain();

    // 2) start() new controllers that are shown
    start_fresh();

    // 3) update() every live, shown, started controller; those added during the pass wait for the next frame
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->object().shown())
            b->update();
    }
    std::erase(behaviours_, nullptr);

    // 4) routines and delayed calls whose wait is over
    run_routines();
    run_invokes();

    // 5) tweens
    tweens_.step(delta_);

    // 6) destroy what was destroyed, then change scene
    destroy_pending();
    if (!pending_scene_.empty()) {
        swap_scene();
        // A new scene starts before its first frame: the first message it handles meets it as any later one does.
        start_fresh();
    }
    Log::flush();
}

void World::start_fresh() {
    // Those still hidden wait in place: no list is copied a frame while nothing new shows.
    std::vector<Behaviour*> starting;
    std::erase_if(fresh_, [&starting](Behaviour* b) {
        if (!b)
            return true;
        if (!b->object().shown())
            return false;
        starting.push_back(b);
        return true;
    });
    for (Behaviour* b : starting) {
        if (!b->live_ || b->started_)
            continue;
        b->started_ = true;
        b->start();
    }
}

void World::start_routine(Object& owner, Routine routine) {
    auto handle = routine.release();
    if (!handle)
        return;
    handle.resume();
    if (handle.done()) {
        handle.destroy();
        return;
    }
    routines_.push_back({&owner, handle});
}

void World::run_routines() {
    // Resumed routines may start others: only those present now run this frame.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        auto h = routines_[i].handle;
        if (!h)
            continue;
        auto& p = h.promise();
        bool ready = false;
        switch (p.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            ready = true;
            break;
        case WaitKind::GameTime:
            ready = game_time_ >= p.wake_at;
            break;
        case WaitKind::RealTime:
            ready = real_time_ >= p.wake_at;
            break;
        case WaitKind::External:
            ready = p.external_ready;
            break;
        }
        if (!ready)
            continue;
        p.wait = WaitKind::None;
        h.resume();
        if (h.done()) {
            h.destroy();
            routines_[i].handle = {};
        }
    }
    std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

void World::invoke(Object& owner, double delay, std::function<void()> fn, std::string name) {
    invokes_.push_back({&owner, game_time_ + delay, std::move(fn), std::move(name), false});
}

void World::cancel_invoke(Object& owner, const std::string& name) {
    for (auto& i : invokes_)
        if (i.owner == &owner && (name.empty() || i.name == name))
            i.dead = true;
}

bool World::is_invoking(const Object& owner, const std::string& name) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const Invoke& i) { return !i.dead && i.owner == &owner && i.name == name; });
}

void World::run_invokes() {
    const size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        if (invokes_[i].dead || invokes_[i].due > game_time_)
            continue;
        invokes_[i].dead = true;
        auto fn = std::move(invokes_[i].fn);
        fn();
    }
    std::erase_if(invokes_, [](const Invoke& i) { return i.dead; });
}

void World::notify_pause(bool paused) {
    auto list = behaviours_;
    for (Behaviour* b : list)
        if (b && b->live_)
            b->on_application_pause(paused);
}

void World::notify_focus(bool focused) {
    auto list = behaviours_;
    for (Behaviour* b : list)
        if (b && b->live_)
            b->on_application_focus(focused);
}

void World::queue_destroy(Object& object) {
    doomed_.push_back(&object);
}

void World::release_object(Object& object) {
    release_objects({&object});
}

void World::release_objects(const std::vector<Object*>& roots) {
    // Everything bound to the subtrees ends before the objects go: on_destroy, routines, delayed calls, tweens.
    std::unordered_set<const Object*> subtree;
    std::vector<Object*> order;
    std::function<void(Object&)> walk = [&](Object& o) {
        if (!subtree.insert(&o).second)
            return;
        o.destroy_pending_ = true; // a later destroy() of something inside is a no-op
        order.push_back(&o);
        for (auto& c : o.children())
            walk(*c);
    };
    for (Object* root : roots)
        walk(*root);
    bool any = false;
    for (Object* o : order)
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->live_) {
                b->on_destroy();
                b->live_ = false;
                any = true;
            }
    if (any) {
        auto gone = [](Behaviour* b) { return !b || !b->live_; };
        std::erase_if(behaviours_, gone);
        std::erase_if(fresh_, gone);
    }
    // One pass over each list, however many objects go.
    for (auto& r : routines_)
        if (r.handle && subtree.count(r.owner)) {
            r.handle.destroy();
            r.handle = {};
        }
    std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
    for (auto& i : invokes_)
        if (subtree.count(i.owner))
            i.dead = true;
    tweens_.forget(subtree);
}

void World::destroy_pending() {
    // on_destroy may destroy more: those go in the next round.
    while (!doomed_.empty()) {
        std::vector<Object*> batch;
        batch.swap(doomed_);
        std::unordered_set<const Object*> marked(batch.begin(), batch.end());
        // Only the outermost of each nested group is released and removed; the rest goes with it.
        std::vector<Object*> roots;
        std::unordered_set<const Object*> seen;
        for (Object* o : batch) {
            if (!o || !seen.insert(o).second)
                continue;
            bool nested = false;
            for (const Object* p = o->parent(); p && !nested; p = p->parent())
                nested = marked.count(p) > 0;
            if (!nested)
                roots.push_back(o);
        }
        release_objects(roots);
        // One pass over each parent's children, however many of them go: a row of cards empties in linear time.
        std::unordered_map<Object*, std::unordered_set<const Object*>> by_parent;
        for (Object* o : roots)
            if (Object* parent = o->parent())
                by_parent[parent].insert(o);
        for (auto& entry : by_parent) {
            const auto& gone = entry.second;
            std::erase_if(entry.first->children_, [&gone](const auto& c) { return gone.count(c.get()) > 0; });
        }
    }
}

void World::swap_scene() {
    const std::string name = std::move(pending_scene_);
    pending_scene_.clear();
    auto builder = scenes_.find(name);
    if (builder == scenes_.end())
        return;
    release_object(*scene_root_);
    // The old root's children go; the root itself stays as the anchor of paths.
    scene_root_->children_.clear();
    active_scene_ = name;
    Log::write("scene " + name);
    builder->second(*scene_root_);
    for (auto& c : scene_root_->children())
        wake_tree(*c);
}

} // namespace eng
