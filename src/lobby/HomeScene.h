#pragma once
#include "platform/Object.h"

// The "Home" scene: the lobby.
void BuildHomeScene(eng::Object& root);
