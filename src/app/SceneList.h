#pragma once

namespace eng {
class World;
}

// The three scenes of the client: "Loading", "Home" and "Game".
void RegisterScenes(eng::World& world);
