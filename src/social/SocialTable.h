#pragma once

namespace eng {
class Object;
} // namespace eng

// The table's social popups: the player profile and the friend invitation, built into the two popups the table
// keeps for them, and the table's way to open the invitation.
void BuildSocialTable(eng::Object& scene_root);
