/*
 * Adds to the object's current z rotation, so changes made elsewhere are kept.
 */
#include "lobby/Rotation_Constant.h"

#include "platform/Object.h"
#include "platform/World.h"

void Rotation_Constant::update() {
    object().rotation.z += spinSpeed * eng::world().delta_time();
}
