#pragma once

namespace eng {
class Object;
} // namespace eng
class HomeView;

// The home screen's social screens: the friends screen and the notification screen, with their buttons in the
// header.
void build_social_home(eng::Object& ui_root, HomeView& home);
