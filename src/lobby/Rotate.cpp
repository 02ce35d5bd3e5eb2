/*
 * Keeps its own angle, read once at start, and writes it back on each update, overwriting rotation
 * changes made elsewhere.
 */
#include "lobby/Rotate.h"

#include "platform/Object.h"
#include "platform/World.h"

void Rotate::start() {
    angle = object().rotation;
}

void Rotate::update() {
    angle.y += kDegreesPerSecond * eng::world().delta_time();
    object().rotation = angle;
}
