#pragma once
#include "platform/Object.h"

// The "Game" scene: the table.
void BuildGameScene(eng::Object& root);
