#pragma once

namespace eng {
class Object;
}
class Menu_UI;

// The home screen's lobby screens (leaderboard, daily bonus, timed reward, chips history, own profile) and the
// buttons that open them, built into the home scene under `ui_root`.
void build_lobby_screens(eng::Object& ui_root, Menu_UI& menu);
