#pragma once

namespace eng {
class Object;
} // namespace eng
class Menu_UI;

// The home screen's social screens: the friends screen and the notification screen, with their buttons in the
// header. Built into the home screen before its busy overlay, so that the overlay covers them.
void BuildSocialHome(eng::Object& ui_root, Menu_UI& menu);
