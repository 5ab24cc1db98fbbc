#pragma once
// A spinner: turns its object about its own axes at a steady pace.
#include "engine/core/component.h"

class RotateMe : public eng::ComponentOf<RotateMe> {
public:
    float rotationSpeed = 0.f;  // degrees per second; negative turns the other way
    bool AxisX = true;          // the object's right
    bool AxisY = false;         // its up
    bool AxisZ = false;         // its forward

    // Each set axis in the order x, y, z, by rotationSpeed x frame time.
    void update() override;
};
