#pragma once
// The box: pushed by the player while touching it, still otherwise.
#include "engine/core/component.h"

class MovableBox : public eng::ComponentOf<MovableBox> {
public:
    void onCollisionEnter(eng::Object& other) override;
    void onCollisionExit(eng::Object& other) override;
};
