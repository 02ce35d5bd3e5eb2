#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace eng {

// A controller on an Object. awake() when its object is created, start() before its first update, update() every
// frame while its object is shown, on_destroy() when its object goes.
class Behaviour : public Component {
public:
    Behaviour() { behaviour_ = true; }
    ~Behaviour() override;

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void on_destroy() {}
    virtual void on_application_pause(bool /*paused*/) {}
    virtual void on_application_focus(bool /*focused*/) {}

protected:
    // Points a class's static instance reference at this behaviour, and clears it when this behaviour goes,
    // unless a newer instance has taken it meanwhile.
    template <class T> void bind_instance(T*& ref) {
        ref = static_cast<T*>(this);
        void** slot = reinterpret_cast<void**>(&ref);
        instance_slots_.push_back(slot);
    }

private:
    friend class World;
    std::vector<void**> instance_slots_;
    bool started_ = false;
    bool live_ = false;
};

} // namespace eng
