#pragma once

namespace eng {

class Object;
class ObjectPool;
class World;

// Something attached to an Object: a widget or a controller. Owned by its object.
class Component {
public:
    Component() = default;
    // A copy is a state to be put on another object: the owner stays (a pooled object is reset by copying).
    Component(const Component&) {}
    Component& operator=(const Component&) { return *this; }
    virtual ~Component() = default;
    Object& object() const { return *owner_; }
    // Takes the state of `fresh`, a component of the same kind as built; false for kinds that cannot be reset so.
    virtual bool reset_from(const Component& /*fresh*/) { return false; }

protected:
    // Set by controllers: the world wakes, updates and ends only those, and finds them without a type query.
    bool behaviour_ = false;

private:
    friend class Object;
    friend class World;
    friend class ObjectPool;
    Object* owner_ = nullptr;
};

} // namespace eng
