#pragma once
// Story actors that are not dialogue triggers: the informant's death, the
// bad twin's second component and the skeleton bouncer.
#include "engine/core/component.h"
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
};

class skelett final : public eng::ComponentOf<skelett> {
public:
    eng::Vec3 ZielPosition{0.f};
    eng::Vec3 startPosition{0.f};
    void update() override;
    void onCollisionEnter(eng::Object& other) override;
};
