/*
 * Keeps a tree in which each parent owns its children, and answers questions about it by walking:
 * up the parent_ links for visibility and paths, down children_ for lookups. Parent and world
 * pointers are plain back links, set when a child is added. Destruction is only marked and queued
 * here, and a behaviour attached to an awoken object is handed to the world to wake.
 */
#include "platform/Object.h"

#include <algorithm>
#include <cmath>

#include "platform/Behaviour.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace eng {

Object::Object(std::string name) : name(std::move(name)) {}

Object::~Object() {
    // Children first, then our own components, so nothing outlives what it points to.
    children_.clear();
    components_.clear();
}

bool Object::shown() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_)
            return false;
    return true;
}

bool Object::seen() const {
    if (!shown())
        return false;
    // This object's rectangle, carried up into each ancestor's frame (rotation left aside: the clip test only
    // needs to know whether anything of it is left inside).
    Vec2 centre{0, 0};
    // Half extents in the object's own frame; each turn of the loop takes them one frame up. With
    // x scale 0.5 and position.x 30, a width of 100 becomes centre 30 and half 25 in the parent.
    Vec2 half{size.x / 2, size.y / 2};
    for (const Object* o = this; o; o = o->parent_) {
        if (o->scale.x == 0 || o->scale.y == 0 || o->held_)
            return false;
        centre = {o->position.x + o->scale.x * centre.x, o->position.y + o->scale.y * centre.y};
        half = {std::abs(o->scale.x) * half.x, std::abs(o->scale.y) * half.y};
        const Object* p = o->parent_;
        if (!p)
            break;
        // A positive scroll moves the content up. Touching an edge counts as outside: in a view
        // 200 wide, a half width of 25 is gone from centre 125 on.
        if (auto* view = p->get<ScrollView>()) {
            centre.y += view->scroll;
            if (std::abs(centre.x) - half.x >= p->size.x / 2 || std::abs(centre.y) - half.y >= p->size.y / 2)
                return false;
        }
    }
    return true;
}

Object& Object::add_child(std::string child_name) {
    auto child = std::make_unique<Object>(std::move(child_name));
    child->parent_ = this;
    child->world_ = world_;
    children_.push_back(std::move(child));
    return *children_.back();
}

// The local position is not converted, so the object moves on screen when the two parents' frames
// differ.
void Object::set_parent(Object& new_parent) {
    if (parent_ == &new_parent)
        return;
    for (const Object* o = &new_parent; o; o = o->parent_)
        if (o == this)
            return; // never under our own subtree
    // Holds the object between the two lists; without it, erasing the old entry would destroy this
    // object inside its own method.
    std::unique_ptr<Object> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
        if (it == siblings.end())
            return;
        self = std::move(*it);
        siblings.erase(it);
    } else {
        return; // roots are owned by the world
    }
    parent_ = &new_parent;
    new_parent.children_.push_back(std::move(self));
}

int Object::sibling_index() const {
    if (!parent_)
        return 0;
    auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

// An empty path gives this object itself. The first child with a matching name is taken for good:
// with two children A, "A/B" fails if only the second has a B.
Object* Object::find(std::string_view path) const {
    const Object* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto step = path.substr(0, slash);
        const Object* next = nullptr;
        for (auto& c : at->children_)
            if (c->name == step) {
                next = c.get();
                break;
            }
        if (!next)
            return nullptr;
        at = next;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Object*>(at);
}

Object* Object::find_descendant(std::string_view child_name) const {
    for (auto& c : children_) {
        if (c->name == child_name)
            return c.get();
        if (auto* found = c->find_descendant(child_name))
            return found;
    }
    return nullptr;
}

// B under A under the root gives "A/B", the form that find takes on the root; the root itself
// gives an empty text.
std::string Object::path() const {
    std::vector<const Object*> chain;
    for (const Object* o = this; o && o->parent_; o = o->parent_)
        chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty())
            out += '/';
        out += (*it)->name;
    }
    return out;
}

void Object::destroy() {
    if (destroy_pending_)
        return;
    // Marked before queueing, so a second call queues nothing more.
    destroy_pending_ = true;
    if (world_)
        world_->queue_destroy(*this);
}

void Object::attach(std::unique_ptr<Component> component) {
    // Set before the wake-up below, so that the controller already has its object.
    component->owner_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    // A controller added to a live object wakes at once; one added while a template is built wakes with the tree.
    if (awoken_ && world_ && raw->behaviour_)
        world_->wake(*static_cast<Behaviour*>(raw));
}

} // namespace eng
