/*
 * Keeps a popup in its world's stack from awake until it is destroyed, and decides whether it
 * counts as open.
 */
#include "platform/Popup.h"

#include "platform/Object.h"
#include "platform/World.h"

namespace eng {

bool Popup::open() const {
    const Object& o = object();
    if (!o.shown())
        return false;
    if (is_open)
        return is_open();
    // A parent shrunk below 0.01 hides the popup too, so the whole chain is checked.
    for (const Object* a = &o; a; a = a->parent())
        if (a->scale.x < 0.01f || a->scale.y < 0.01f)
            return false;
    return true;
}

void Popup::awake() {
    object().layer = Layer::Popup;
    if (World* w = object().world())
        w->popups().add(*this);
}

Popup::~Popup() {
    on_destroy();
}

void Popup::on_destroy() {
    if (World* w = object().world())
        w->popups().remove(*this);
}

} // namespace eng
