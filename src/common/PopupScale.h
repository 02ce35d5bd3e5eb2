#pragma once

namespace eng {
class Object;
} // namespace eng

// How long a popup takes to grow open or shrink shut.
inline constexpr float kPopupSeconds = 0.3f;

// A popup grows to `to` (1 open, 0 shut) with the exponential ease; a newer call takes over from where it is.
void scale_popup(eng::Object& popup, float to, float seconds = kPopupSeconds);
