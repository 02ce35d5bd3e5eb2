#pragma once
#include <functional>
#include <string>

#include "platform/Object.h"
#include "platform/Popup.h"
#include "platform/Vec.h"
#include "platform/Widgets.h"

// Small helpers for writing scene data: each makes one child with its widget and returns the object.
namespace eng {
class World;
}

namespace eng::ui {

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};
inline constexpr Color kFelt{0.05f, 0.36f, 0.2f, 1};
inline constexpr Color kPanel{0.1f, 0.1f, 0.16f, 1}; // opaque: the shade under a popup is what shows the scene
inline constexpr Color kGold{0.98f, 0.78f, 0.25f, 1};
inline constexpr Color kButton{0.78f, 0.22f, 0.15f, 1};
inline constexpr Color kShade{0, 0, 0, 0.6f};

// An empty object (a group or a mark).
Object& node(Object& parent, const std::string& name, Vec2 pos = {}, Vec2 size = {100, 100});
// A plain rectangle or a sprite.
Object& image(Object& parent, const std::string& name, Vec2 pos, Vec2 size, Color color = kWhite,
              const std::string& sprite = {});
Object& text(Object& parent, const std::string& name, const std::string& value, Vec2 pos, Vec2 size, int font_size = 24,
             Color color = kWhite, Align align = Align::Center);
// A player's name (or any text a player chose): plain text, never markup, on one line that fits its rectangle.
Object& name_text(Object& parent, const std::string& name, Vec2 pos, Vec2 size, int font_size = 24,
                  Color color = kWhite, Align align = Align::Center);
// A button with a background and a caption child named "Text".
Object& button(Object& parent, const std::string& name, const std::string& caption, Vec2 pos, Vec2 size,
               std::function<void()> on_click, Color color = kButton);
// Where a screen's title lies: a popup's top edge is at most kTitleClear or at least kTitleTop, never between.
inline constexpr float kTitleClear = 195;
inline constexpr float kTitleTop = 265;
// A full-canvas popup of the stack with its panel, moved clear of the title; the stack dims what is below it.
Object& popup(Object& parent, const std::string& name, Vec2 size, Color color = kPanel);

// The on/off state at the right end of a setting's button: a green "ON" under a red "OFF" mark; the returned mark
// is shown while the setting is off. The caption moves left to make room.
Object& on_off_mark(Object& button, const std::string& off_name);

// Makes `popup` a popup of the world's stack that the back key closes while it is the topmost one open.
// `is_open` tells a popup that slides away from one that hides or shrinks to nothing (the default test); an empty
// `close` keeps the key from reaching what is underneath (a popup that only the game closes).
Popup& closes_on_back(Object& popup, std::function<void()> close, std::function<bool()> is_open = {});

// The back key: the topmost open popup takes it, else the scene gets it (World::press_back).
void press_back(World& world);

} // namespace eng::ui
