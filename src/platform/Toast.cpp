/*
 * Keeps one message object under the persistent root, built at the first show and reused after
 * that; a show sets its text and end time, and the per-frame update hides it once that time has
 * come.
 */
#include "platform/Toast.h"

#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace eng {

Toast* Toast::ensure() {
    World& w = world();
    if (Object* existing = w.persistent_root().find("Toast"))
        if (auto* t = existing->get<Toast>())
            return t;
    Object& o = w.instantiate(
        [](Object& root) {
            root.layer = Layer::Toast;
            root.position = {0, -250, 0};
            root.size = {700, 64};
            root.add<Image>("", Color{0.05f, 0.05f, 0.05f, 0.85f});
            Object& label = root.add_child("Text");
            label.size = {680, 56};
            label.add<Text>("", 26);
            root.add<Toast>().text_ = label.get<Text>();
            root.set_active(false);
        },
        w.persistent_root(), "Toast");
    return o.get<Toast>();
}

void Toast::show(const std::string& text, double seconds) {
    Toast* t = ensure();
    Log::write("Toast: " + text);
    t->text_->text = text;
    // Overwriting the end time restarts the countdown: a 2-second text shown at 10.0 and replaced
    // at 11.0 stays until 13.0.
    t->hide_at_ = world().real_time() + seconds;
    t->object().set_active(true);
}

void Toast::update() {
    if (world().real_time() >= hide_at_)
        object().set_active(false);
}

} // namespace eng
