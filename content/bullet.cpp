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
    r.color = {0.95f, 0.8f, 0.35f, 1.f};
    r.material = "brass";
    b.addComponent<bulletScript>().speed = speed;
    return t;
}

}  // namespace tolvane
