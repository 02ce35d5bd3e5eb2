#pragma once

namespace eng {
class Object;
} // namespace eng

// The table's social popups: the player profile and the friend invitation, built into the two popups the table
// keeps for them.
void build_social_table(eng::Object& profile, eng::Object& invitation);
