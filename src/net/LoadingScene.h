#pragma once
#include "platform/Object.h"

// The "Loading" scene: the start screen with the login chooser. `connection` builds the connection object the
// first time the scene starts.
void build_loading_scene(eng::Object& root, const eng::Template& connection);
