/*
 * Carries out what a person does to the interface: a press, typed text, a slide, back, focus,
 * pause. These are told to the one observer as a small JSON act before their handlers run, and the
 * handlers go through run_guarded with a label for the act. redo takes such an act, checks it
 * against the tree as it is now and calls the same methods, so an act done again is also told
 * again.
 */
#include "platform/Person.h"

#include <string>

#include "platform/Gallery.h"
#include "platform/Guarded.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/PopupStack.h"
#include "platform/ScriptDriver.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace eng {
namespace {
// A function-local static is built on first use, so set_observer works even during another file's
// static initialisation.
Person::Observer& observer() {
    static Person::Observer o;
    return o;
}
void tell(Json act) {
    if (observer())
        observer()(act);
}
} // namespace

void Person::set_observer(Observer o) {
    observer() = std::move(o);
}

// Told before the click: the handler may rename or move the object, and the path must be the one
// that was pressed.
void Person::press(Object& object, Button& button) {
    tell({{"input", "press"}, {"path", object.path()}});
    run_guarded([&] { button.click(); }, [&] { return "press " + object.path(); });
}

void Person::end_edit(Object& object, InputField& field) {
    tell({{"input", "type"}, {"path", object.path()}, {"text", field.text}});
    // A copy is called, so the handler may replace on_end_edit while it runs.
    if (auto fn = field.on_end_edit)
        run_guarded([&] { fn(field.text); }, [&] { return "type " + object.path(); });
}

// The text goes in first, so that the act and the handler both get what the field holds after
// set_text.
void Person::type(Object& object, InputField& field, const std::string& text) {
    field.set_text(text);
    end_edit(object, field);
}

// Runs only the submit handler: nothing is told to the observer, and redo has no act for it.
void Person::submit(Object& object, InputField& field) {
    if (auto fn = field.on_submit)
        run_guarded([&] { fn(field.text); }, [&] { return "submit " + object.path(); });
}

void Person::slide(Object& object, Slider& slider, float value) {
    // The value asked for is told, not one read back from the slider, so redo asks for the same
    // again.
    tell({{"input", "slide"}, {"path", object.path()}, {"value", value}});
    run_guarded([&] { slider.set_value(value); }, [&] { return "slide " + object.path(); });
}

void Person::back(World& world) {
    tell({{"input", "back"}});
    run_guarded([&] { ui::press_back(world); }, [] { return "back"; });
}

void Person::focus(World& world, bool on) {
    tell({{"input", "focus"}, {"on", on}});
    run_guarded([&] { world.notify_focus(on); }, [] { return "focus"; });
}

void Person::pause(World& world, bool on) {
    tell({{"input", "pause"}, {"on", on}});
    run_guarded([&] { world.notify_pause(on); }, [] { return "pause"; });
}

bool Person::drop(World& world, const std::string& path) {
    Gallery* gallery = world.services().gallery;
    if (!gallery) {
        Log::write("a dropped file is not taken: no gallery picker in this build");
        return false;
    }
    gallery->drop(path);
    return true;
}

// An empty result means the object can be reached; otherwise the text says what stands in the way.
std::string Person::out_of_reach(World& world, const Object& object) {
    if (!object.seen())
        return object.path() + " is hidden";
    // What a handler opened since the last frame is on top already, as in the window.
    world.popups().sync();
    if (const Object* over = world.popups().cover(object, world))
        return object.path() + " is under " + over->path();
    return {};
}

// back, focus and pause come first because they carry no path. An unknown kind is named only once
// its path leads to a seen object, so an act with just the input "wave" gives "no path".
bool Person::redo(World& world, const Json& act, std::string& reason) {
    const std::string kind = act.value("input", std::string());
    if (kind == "back") {
        back(world);
        return true;
    }
    if (kind == "focus" || kind == "pause") {
        const auto on = act.find("on");
        if (on == act.end() || !on->is_boolean()) {
            reason = kind + " without on";
            return false;
        }
        kind == "focus" ? focus(world, on->get<bool>()) : pause(world, on->get<bool>());
        return true;
    }
    const auto path = act.find("path");
    if (path == act.end() || !path->is_string()) {
        reason = "no path";
        return false;
    }
    Object* o = ScriptDriver::resolve(world, path->get<std::string>(), reason);
    if (!o)
        return false;
    // Only hidden holds an act back: what was done is done again, as recorded, also where a popup lay over it.
    if (!o->seen()) {
        reason = o->path() + " is hidden";
        return false;
    }
    if (kind == "press") {
        auto* b = o->get<Button>();
        // b is tested first, so that reason can tell a missing button from one that is not
        // interactable.
        if (!b || !b->interactable) {
            reason = o->path() + (b ? " is not interactable" : " is not a button");
            return false;
        }
        press(*o, *b);
        return true;
    }
    if (kind == "type") {
        auto* f = o->get<InputField>();
        const auto text = act.find("text");
        if (!f || text == act.end() || !text->is_string()) {
            reason = o->path() + " takes no text";
            return false;
        }
        type(*o, *f, text->get<std::string>());
        return true;
    }
    if (kind == "slide") {
        auto* s = o->get<Slider>();
        const auto value = act.find("value");
        if (!s || value == act.end() || !value->is_number()) {
            reason = o->path() + " is no slider";
            return false;
        }
        // A whole number such as 1 passes is_number too and becomes 1.0 here.
        slide(*o, *s, value->get<float>());
        return true;
    }
    reason = "unknown act " + kind;
    return false;
}

} // namespace eng
