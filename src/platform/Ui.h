#pragma once
#include <functional>
#include <string>

#include "platform/Object.h"
#include "platform/Vec.h"
#include "platform/Widgets.h"

// Small helpers for writing scene data: each makes one child with its widget and returns the object.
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
// A button with a background and a caption child named "Text".
Object& button(Object& parent, const std::string& name, const std::string& caption, Vec2 pos, Vec2 size,
               std::function<void()> on_click, Color color = kButton);
// A full-canvas panel that hides what is below it (popups).
Object& popup(Object& parent, const std::string& name, Vec2 size, Color color = kPanel);

} // namespace eng::ui
