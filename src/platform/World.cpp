#include "platform/World.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Behaviour.h"
#include "platform/Guarded.h"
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

Object& World::instantiate(ObjectPool& pool, Object& parent, const std::string& name) {
    if (auto tree = pool.take()) {
        tree->name = name;
        tree->parent_ = &parent;
        tree->world_ = this;
        tree->pool_ = pool.shared_from_this();
        parent.children_.push_back(std::move(tree));
        return *parent.children_.back();
    }
    Object& root = instantiate(pool.templ(), parent, name);
    if (pool.keeps())
        root.pool_ = pool.shared_from_this();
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
    std::vector<Behaviour*> woken;
    // Set world pointers and collect controllers depth first, then wake them in that order.
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object& o = *stack.back();
        stack.pop_back();
        o.world_ = this;
        o.awoken_ = true;
        for (auto& c : o.components())
            if (c->behaviour_)
                woken.push_back(static_cast<Behaviour*>(c.get()));
        for (auto it = o.children_.rbegin(); it != o.children_.rend(); ++it)
            stack.push_back(it->get());
    }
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
            run_guarded([b] { b->update(); }, [b] { return b->object().path() + " update"; });
    }
    std::erase(behaviours_, nullptr);

    // 4) routines and delayed calls whose wait is over
    routines_.run(game_time_, real_time_);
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
    // 7) the popup stack takes in what opened and closed, before the frame is drawn
    popups_.sync();
    Log::flush();
}

double World::due_in() const {
    if (tweens_.size() > 0 || back_next_frame_ || !doomed_.empty() || !pending_scene_.empty() || !queue_.empty())
        return 0;
    for (const Behaviour* b : fresh_)
        if (b && b->object().shown())
            return 0;
    double in = routines_.due_in(game_time_, real_time_, time_scale);
    const double scale = std::max(static_cast<double>(time_scale), 1e-3);
    for (const Invoke& i : invokes_)
        if (!i.dead)
            in = std::min(in, std::max(0.0, (i.due - game_time_) / scale));
    return in;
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
        run_guarded([b] { b->start(); }, [b] { return b->object().path() + " start"; });
    }
}

void World::start_routine(Object& owner, Routine routine, const char* key) {
    routines_.start(owner, std::move(routine), key);
}

void World::start_routine(Object& owner, Routine routine) {
    routines_.start(owner, std::move(routine), nullptr);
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
        run_guarded(fn, [] { return "a delayed call"; });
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
    // The objects of this pass carry its mark, so that each list is checked in one pass with no set built.
    const std::uint64_t mark = ++mark_;
    std::vector<Object*> order;
    order.swap(subtree_); // reused; a release from inside on_destroy gets a list of its own
    order.clear();
    std::vector<Object*> stack;
    for (Object* root : roots) {
        stack.push_back(root);
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            if (o->mark_ == mark)
                continue;
            o->mark_ = mark;
            o->destroy_pending_ = true; // a later destroy() of something inside is a no-op
            order.push_back(o);
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
                stack.push_back(it->get());
        }
    }
    bool any = false;
    for (Object* o : order)
        for (auto& c : o->components())
            if (c->behaviour_)
                if (auto* b = static_cast<Behaviour*>(c.get()); b->live_) {
                    b->on_destroy();
                    b->live_ = false;
                    any = true;
                }
    if (any) {
        auto gone = [](Behaviour* b) { return !b || !b->live_; };
        std::erase_if(behaviours_, gone);
        std::erase_if(fresh_, gone);
    }
    routines_.forget(order);
    // The owner of a live delayed call is alive (they end with it), so its mark can be read.
    for (auto& i : invokes_)
        if (!i.dead && i.owner->mark_ == mark)
            i.dead = true;
    tweens_.forget(order);
    order.clear();
    if (subtree_.capacity() < order.capacity())
        subtree_.swap(order);
}

void World::destroy_pending() {
    // on_destroy may destroy more: those go in the next round.
    while (!doomed_.empty()) {
        std::vector<Object*> batch;
        batch.swap(batch_);
        batch.clear();
        batch.swap(doomed_);
        // Only the outermost of each nested group is released and removed; the rest goes with it.
        const std::uint64_t in_batch = ++mark_;
        const std::uint64_t counted = ++mark_;
        for (Object* o : batch)
            if (o)
                o->mark_ = in_batch;
        std::vector<Object*> roots;
        roots.swap(roots_);
        roots.clear();
        for (Object* o : batch) {
            if (!o || o->mark_ == counted)
                continue; // a second entry of the same object
            bool nested = false;
            for (const Object* p = o->parent(); p && !nested; p = p->parent())
                nested = p->mark_ == in_batch || p->mark_ == counted;
            o->mark_ = counted;
            if (!nested)
                roots.push_back(o);
        }
        release_objects(roots);
        free_roots(roots);
        roots.clear();
        roots_.swap(roots);
        batch.clear();
        batch_.swap(batch);
    }
}

void World::free_roots(const std::vector<Object*>& roots) {
    // One pass over each parent's children, however many of them go: a row of cards empties in linear time. A
    // root from a pool goes back to it instead of being freed.
    const std::uint64_t gone = ++mark_;
    const std::uint64_t listed = ++mark_;
    for (Object* o : roots)
        o->mark_ = gone;
    // The parents first: a sweep frees roots that a later step would still read.
    std::vector<Object*> parents;
    for (Object* o : roots)
        if (Object* parent = o->parent(); parent && parent->mark_ != listed) {
            parent->mark_ = listed;
            parents.push_back(parent);
        }
    for (Object* parent : parents) {
        for (auto& c : parent->children_)
            if (c->mark_ == gone && c->pool_) {
                auto pool = std::move(c->pool_); // held here: the tree may have been its last holder
                pool->give_back(c);
            }
        std::erase_if(parent->children_, [gone](const auto& c) { return !c || c->mark_ == gone; });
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
