#pragma once

namespace eng {

class Object;

// Something attached to an Object: a widget or a controller. Owned by its object.
class Component {
public:
    virtual ~Component() = default;
    Object& object() const { return *owner_; }

private:
    friend class Object;
    Object* owner_ = nullptr;
};

} // namespace eng
