#pragma once
#include "platform/Behaviour.h"

// Turns its object about its own z axis at spinSpeed degrees a second.
class Rotation_Constant : public eng::Behaviour {
public:
    float spinSpeed = 0;

    void update() override;
};
