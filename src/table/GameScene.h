#pragma once
#include "platform/Object.h"

// The "Game" scene: the table.
void build_game_scene(eng::Object& root);
