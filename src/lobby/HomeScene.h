#pragma once

#include <functional>

#include "common/HomeView.h"
#include "platform/Object.h"

// The "Home" scene: the lobby. `built_in` adds the screens of other areas to the home screen, before its busy
// overlay, so that the overlay covers them.
void build_home_scene(eng::Object& root, const std::function<void(eng::Object& ui_root, HomeView& home)>& built_in);
