#pragma once
#include <functional>
#include <string>

#include "platform/Json.h"

namespace eng {

class Button;
class InputField;
class Object;
class Slider;
class World;

// What a person does to the game, from the window or the automation driver. Every such act goes through here, so
// that a recorder can watch it and a replay can do it again.
class Person {
public:
    // Told of every act as a JSON object: {"input":"press","path":...}, "type" (+"text"), "slide" (+"value"),
    // "back", "focus" and "pause" (+"on").
    using Observer = std::function<void(const Json& act)>;
    static void set_observer(Observer observer);

    static void press(Object& object, Button& button);
    // The end of an edit: the field keeps its text and its end-of-edit handler runs.
    static void end_edit(Object& object, InputField& field);
    // Enter in a field, after its edit has ended.
    static void submit(Object& object, InputField& field);
    static void type(Object& object, InputField& field, const std::string& text);
    static void slide(Object& object, Slider& slider, float value);
    static void back(World& world);
    static void focus(World& world, bool on);
    static void pause(World& world, bool on);
    // A file dropped on the window, from the window or the driver: handed to the gallery picker. False when this
    // build has none. Not told to the observer: the file stays on the player's machine, a replay has no copy.
    static bool drop(World& world, const std::string& path);

    // Why a person cannot reach `object` now: it is not seen, or an open popup or a shown busy overlay lies over
    // it (as the window refuses the click); "" when they can.
    static std::string out_of_reach(World& world, const Object& object);

    // Does a recorded act again. False, with the reason, while its object is not there or not usable by a person
    // (the caller may try again a frame later).
    static bool redo(World& world, const Json& act, std::string& reason);
};

} // namespace eng
