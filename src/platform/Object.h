#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Vec.h"

namespace eng {

class World;
class Object;
class ObjectPool;
class Tweens;
class PopupStack;

// Where an object is drawn and takes clicks. A lifted object (not Scene) is drawn after every tree, with its
// subtree: the open popups in the order they opened, then busy overlays, then the toast.
enum class Layer : unsigned char { Scene, Popup, Busy, Toast };

// A template: builds the content of a new object (its components and children). Instantiated under a parent.
using Template = std::function<void(Object& root)>;

// A node of the scene tree. Positions are local: the centre of the object's rectangle relative to its parent's
// centre, y up, in canvas units (the canvas is 1280 x 720).
class Object {
public:
    explicit Object(std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    Vec3 position;              // local position (default 0,0,0)
    Vec3 scale{1, 1, 1};        // local scale (default 1,1,1)
    Vec3 rotation;              // local Euler angles in degrees (default 0,0,0)
    Vec2 size{100, 100};        // the rectangle (default 100 x 100)
    Layer layer = Layer::Scene; // default: drawn in tree order

    bool active() const { return active_; }
    // Shows or hides this object and, through it, its subtree.
    void set_active(bool on) { active_ = on; }
    // Shown: this object and every ancestor active.
    bool shown() const;
    // Seen: what a person can see and press. Shown, no ancestor (or itself) at scale 0 on either axis, and not
    // wholly outside the rectangle of an enclosing scroll view, nor in a popup that waits its turn. The one rule of the
    // automation driver, the test world and the window's hit-test.
    bool seen() const;

    // A popup that waits its turn: drawn and reached by nobody until the popups before it close.
    bool held() const { return held_; }

    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    // A new empty child, added last.
    Object& add_child(std::string child_name);
    // Moves this object under another parent (kept last among its children).
    void set_parent(Object& new_parent);
    // Index among the parent's children.
    int sibling_index() const;

    // "A/B/C" below this object; nullptr when any step is missing.
    Object* find(std::string_view path) const;
    // First descendant with this name (depth first), or nullptr.
    Object* find_descendant(std::string_view child_name) const;
    // Path from the tree's root, without the root's own name.
    std::string path() const;

    template <class T, class... Args> T& add(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    template <class T> T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Takes effect at the end of the frame.
    void destroy();
    bool destroy_pending() const { return destroy_pending_; }

    World* world() const { return world_; }

private:
    friend class World;
    friend class Tweens;
    friend class Routines;
    friend class ObjectPool;
    friend class PopupStack;
    void attach(std::unique_ptr<Component> component);

    // The world's pass marks (which batch or subtree an object was last counted in), so that a pass needs no set.
    std::uint64_t mark_ = 0;
    // Where this object's move, scale and rotate tweens are in the tween list; -1 when none.
    int tween_slot_[3] = {-1, -1, -1};
    // The world's slots of the routines this object owns.
    std::vector<std::uint32_t> routine_slots_;
    // Those of them started under a key, few: a new one of a key looks only here, not among all its routines.
    std::vector<std::uint32_t> keyed_slots_;
    // The pool this object goes back to when it is destroyed; none for objects built once.
    std::shared_ptr<ObjectPool> pool_;
    bool active_ = true;
    bool destroy_pending_ = false;
    bool awoken_ = false;
    bool held_ = false; // a popup that waits until the popups before it close (PopupStack)
    Object* parent_ = nullptr;
    World* world_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace eng
