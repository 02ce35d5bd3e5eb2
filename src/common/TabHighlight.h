#pragma once
#include <functional>
#include <string>

#include "platform/Vec.h"

namespace eng {
class Object;
} // namespace eng

// A tab: a picture with a child picture (both dimmed while unselected) and a caption, pressed for `on_click`.
eng::Object& build_tab(eng::Object& parent, const std::string& name, const std::string& caption, eng::Vec2 pos,
                       eng::Vec2 size, std::function<void()> on_click);

// A tab button and the picture of its first child at full alpha when selected, at 0.3 otherwise; colours kept.
void tab_highlight(eng::Object* tab, bool selected);
