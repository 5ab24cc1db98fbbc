#include "content/bullet.h"

#include "engine/core/render.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "player/bulletScript.h"

namespace tolvane {

eng::TemplatePtr makeBulletTemplate(float speed) {
    auto t = std::make_shared<eng::Template>("Bullet");
    eng::Object& b = t->root();
    b.setTag("bullet");
    // Out of the rays, so that a guard's look-out and the door check see past it.
    b.setLayer(eng::Layers::IgnoreRaycast);
    auto& body = b.addComponent<eng::Rigidbody>();
    body.mass = 0.02f;
    body.useGravity = false;
    body.continuousCollision = true;
    b.addComponent<eng::SphereCollider>().radius = 0.06f;
    auto& r = b.addComponent<eng::MeshRenderer>();
    r.shape = eng::Shape::Sphere;
    r.size = eng::Vec3(0.12f);
    r.color = {1.f, 0.86f, 0.45f, 1.f};
    r.material = "brass";
    // Lit from within, and trailing a streak, so that it shows in flight
    // against the dark rooms; the streak is drawn only and touches nothing.
    r.emissive = 0.9f;
    r.castShadows = false;
    eng::Object& streak = t->create("Streak", &b);
    streak.setLayer(eng::Layers::IgnoreRaycast);
    streak.setLocalPosition({0.f, 0.f, -0.2f});
    streak.setLocalRotation(glm::angleAxis(glm::radians(90.f), eng::kRight));
    auto& s = streak.addComponent<eng::MeshRenderer>();
    s.shape = eng::Shape::Capsule;
    s.size = {0.05f, 0.4f, 0.05f};
    s.color = {1.f, 0.68f, 0.3f, 1.f};
    s.emissive = 0.8f;
    s.castShadows = false;
    b.addComponent<bulletScript>().speed = speed;
    return t;
}

}  // namespace tolvane
