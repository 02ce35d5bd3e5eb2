#pragma once

namespace eng {
class Object;
} // namespace eng

// A tab button and the picture of its first child at full alpha when selected, at 0.3 otherwise; colours kept.
void Tab_Highlight(eng::Object* tab, bool selected);
