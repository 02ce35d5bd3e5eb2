#pragma once
#include "platform/Behaviour.h"
#include "platform/Vec.h"

// Spins its object about the vertical axis at 100 degrees a second.
class Rotate : public eng::Behaviour {
public:
    static constexpr float kDegreesPerSecond = 100;
    eng::Vec3 angle;

    void start() override;
    void update() override;
};
