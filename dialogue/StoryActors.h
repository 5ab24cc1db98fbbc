#pragma once
// Story actors that are not dialogue triggers: the informant's death, the
// bad twin's second component and the skeleton bouncer.
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/math.h"

class informantDeath final : public eng::ComponentOf<informantDeath> {
public:
    bool dead = false;
    void onEnable() override;
    void onCollisionEnter(eng::Object& other) override;
};

class negZw final : public eng::ComponentOf<negZw> {
public:
    void onCollisionEnter(eng::Object& other) override;
    eng::Task die();
};

class skelett final : public eng::ComponentOf<skelett> {
public:
    eng::Vec3 ZielPosition{0.f};
    eng::Vec3 startPosition{0.f};
    void update() override;
    void onCollisionEnter(eng::Object& other) override;
};

// Left on a shot bystander's object. The shot switches his own trigger off,
// and a switched-off component hears no enable, so this one keeps him hidden
// whenever his room instance is shown again.
class ShotBystander final : public eng::ComponentOf<ShotBystander> {
public:
    bool armed = false;  // set once added: the enable of the adding itself is not a return
    void onEnable() override;
};
