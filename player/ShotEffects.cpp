/*
 * Builds the glowing shapes shown at the muzzle and where a bullet strikes. Each spawner makes a
 * root through glowObject, which carries the one ShotGlow, then hangs child shapes below it that
 * keep no time of their own. The root's age alone sets its scale and ends the effect.
 */
#include "player/ShotEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/world.h"
#include "engine/physics/layers.h"

namespace {

constexpr float kFlashSeconds = 0.08f;  // about five frames at 60 per second
constexpr float kSparkSeconds = 0.16f;

eng::MeshRenderer& glowShape(eng::Object& o, eng::Shape shape, eng::Vec3 size, eng::Color color) {
    auto& r = o.addComponent<eng::MeshRenderer>();
    r.shape = shape;
    r.size = size;
    r.color = color;
    r.emissive = 1.f;
    r.castShadows = false;
    return r;
}

eng::Object& glowObject(eng::World& world, const char* name, eng::Vec3 at, eng::Quat facing, float seconds,
                        float endScale) {
    eng::Object& o = world.createObject(name);
    o.setLayer(eng::Layers::IgnoreRaycast);
    o.setPosition(at);
    o.setRotation(facing);
    auto& glow = o.addComponent<ShotGlow>();
    glow.seconds = seconds;
    glow.endScale = endScale;
    return o;
}

}  // namespace

void ShotGlow::update() {
    age_ += world().time().deltaTime;
    if (age_ >= seconds) {
        world().destroy(object());
        // Leaving here keeps the scale from running past endScale.
        return;
    }
    // Age is below seconds here, so t stays under 1. A spark aged 0.08 of 0.16 has t 0.5 and scale
    // 1 + 0.8 * 0.5 = 1.4.
    const float t = age_ / std::max(seconds, 1e-3f);
    object().setLocalScale(eng::Vec3(1.f + (endScale - 1.f) * t));
}

eng::Object& SpawnMuzzleFlash(eng::World& world, eng::Vec3 at, eng::Quat facing) {
    eng::Object& flash = glowObject(world, "MuzzleFlash", at, facing, kFlashSeconds, 0.4f);
    glowShape(flash, eng::Shape::Sphere, eng::Vec3(0.2f), {1.f, 0.93f, 0.62f, 1.f});
    // The tongue of fire: a cone lying along the barrel, its tip ahead.
    eng::Object& tongue = world.createObject("Tongue", &flash);
    tongue.setLayer(eng::Layers::IgnoreRaycast);
    // Half the cone's 0.3 length is 0.15, so it reaches from 0.01 to 0.31 ahead, its base inside
    // the sphere.
    tongue.setLocalPosition({0.f, 0.f, 0.16f});
    tongue.setLocalRotation(glm::angleAxis(glm::radians(90.f), eng::kRight));
    glowShape(tongue, eng::Shape::Cone, {0.16f, 0.3f, 0.16f}, {1.f, 0.7f, 0.25f, 1.f});
    return flash;
}

eng::Object& SpawnSpark(eng::World& world, eng::Vec3 at) {
    eng::Object& spark = glowObject(world, "Spark", at, eng::identityRotation(), kSparkSeconds, 1.8f);
    glowShape(spark, eng::Shape::Sphere, eng::Vec3(0.12f), {1.f, 0.95f, 0.75f, 1.f});
    // Four splinters thrown out at fixed angles: the same spray every time,
    // so that a replay looks as the run did.
    for (int i = 0; i < 4; ++i) {
        eng::Object& splinter = world.createObject("Splinter", &spark);
        splinter.setLayer(eng::Layers::IgnoreRaycast);
        // The right-hand turn applies first: it tips the splinter 35 or 55 degrees from upright,
        // then the left one swings it round to 45, 135, 225 or 315.
        const eng::Quat turn = glm::angleAxis(glm::radians(45.f + 90.f * static_cast<float>(i)), eng::kUp) *
                               glm::angleAxis(glm::radians(i % 2 ? 55.f : 35.f), eng::kRight);
        splinter.setLocalRotation(turn);
        // The position is in the spark's frame, so the offset needs the same turn to lie along the
        // splinter.
        splinter.setLocalPosition(turn * eng::Vec3(0.f, 0.1f, 0.f));
        glowShape(splinter, eng::Shape::Box, {0.025f, 0.14f, 0.025f}, {1.f, 0.72f, 0.3f, 1.f});
    }
    return spark;
}
