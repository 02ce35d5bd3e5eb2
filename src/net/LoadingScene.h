#pragma once
#include "platform/Object.h"

// The "Loading" scene: the start screen with the login chooser.
void BuildLoadingScene(eng::Object& root);
