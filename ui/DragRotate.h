#pragma once
// Turns its object with the mouse while the primary button is held: the
// horizontal movement turns it about y, the vertical about x, eased towards
// the angles gathered so far. On release it stays as it is.
#include "engine/core/component.h"
#include "engine/core/math.h"

class DragRotate : public eng::ComponentOf<DragRotate> {
public:
    int speed = 3;           // degrees per unit of "Mouse X" / "Mouse Y"
    float friction = 0.5f;   // scales every movement, [> 0]
    float lerpSpeed = 5.f;   // the share of the way per second, [> 0]
    float xDeg = 0.f;        // gathered turn about y, degrees
    float yDeg = 0.f;        // gathered turn about x, degrees
    eng::Quat fromRotation = eng::identityRotation();
    eng::Quat toRotation = eng::identityRotation();

    void update() override;
};
