#include "content/foe_look.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/layers.h"
#include "opponents/FoeAlert.h"
#include "opponents/OpponentSupport.h"

namespace tolvane {
namespace {

// A tan that stands out from the dark suits.
constexpr eng::Color kLeather{0.55f, 0.34f, 0.16f, 1.f};
constexpr eng::Color kSteel{0.72f, 0.72f, 0.7f, 1.f};
constexpr eng::Color kScar{0.62f, 0.12f, 0.12f, 1.f};

eng::MeshRenderer* shapeOf(eng::Object* o) { return o ? o->getComponent<eng::MeshRenderer>() : nullptr; }

eng::Object& part(eng::Template& set, eng::Object& parent, std::string_view name, eng::Vec3 at, eng::Quat turn,
                  eng::Shape shape, eng::Vec3 size, eng::Color color, std::string material, float glow = 0.f) {
    eng::Object& o = set.create(std::string(name), &parent);
    // Drawn only: no collider, and out of every look-out's rays all the same.
    o.setLayer(eng::Layers::IgnoreRaycast);
    o.setLocalPosition(at);
    o.setLocalRotation(turn);
    auto& r = o.addComponent<eng::MeshRenderer>();
    r.shape = shape;
    r.size = size;
    r.color = color;
    r.material = std::move(material);
    r.emissive = glow;
    r.castShadows = false;
    return o;
}

eng::Quat pitch(float degrees) { return glm::angleAxis(glm::radians(degrees), eng::kRight); }

void scarlet(eng::Object* o, float glow) {
    if (eng::MeshRenderer* r = shapeOf(o)) {
        r->color = kFoeRed;
        r->emissive = glow;
    }
}

void dressGunman(eng::Template& set, eng::Object& man) {
    // Bright enough to read under the dim lamps of a cellar; the band a
    // little deeper than a bystander's, so that it shows from above.
    if (eng::Object* band = man.findChild("Band"); eng::MeshRenderer* r = shapeOf(band)) {
        scarlet(band, 0.3f);
        r->size.x += 0.01f;
        r->size.z += 0.01f;
        r->size.y = std::max(r->size.y, 0.06f);
    }
    scarlet(man.findChild("Tie"), 0.15f);

    if (eng::Object* head = man.findChild("Head"); const eng::MeshRenderer* r = shapeOf(head)) {
        // Down his left cheek, on the skin.
        const eng::Vec3 half = r->size * 0.5f;
        const eng::Vec3 at = head->localPosition() + eng::Vec3(-0.45f * half.x, -0.05f * half.y, 0.86f * half.z);
        part(set, man, kFoeScar, at, eng::yawRotation(-28.f) * glm::angleAxis(glm::radians(-24.f), eng::kForward),
             eng::Shape::Box, {0.025f, 0.12f, 0.02f}, kScar, "plain", 0.15f);
    }

    if (eng::Object* coat = man.findChild("Coat"); const eng::MeshRenderer* r = shapeOf(coat)) {
        const eng::Vec3 c = coat->localPosition();
        const eng::Vec3 half = r->size * 0.5f;
        const float waist = c.y - half.y + 0.04f;
        eng::Object& belt = part(set, man, kFoeBelt, {c.x, waist, c.z}, eng::identityRotation(), eng::Shape::Box,
                                 {r->size.x + 0.03f, 0.08f, r->size.z + 0.03f}, kLeather, "leather");
        part(set, belt, "Buckle", {0.f, 0.f, half.z + 0.02f}, eng::identityRotation(), eng::Shape::Box,
             {0.08f, 0.06f, 0.01f}, kSteel, "brass", 0.3f);
        // The shoulder strap, from his right shoulder down to the holster,
        // across his back and his chest: it shows whichever way he faces.
        const float slant = glm::degrees(std::atan2(r->size.x, r->size.y));
        for (float side : {1.f, -1.f})
            part(set, man, kFoeStrap, {c.x, c.y, c.z + side * (half.z + 0.012f)},
                 glm::angleAxis(glm::radians(-slant), eng::kForward), eng::Shape::Box,
                 {0.06f, std::hypot(r->size.x, r->size.y) - 0.04f, 0.012f}, kLeather, "leather");
        // A revolver on each hip, outside the coat, so that one shows from
        // either side; the right one sits back, clear of his gun hand.
        for (float side : {-1.f, 1.f}) {
            const float back = side > 0.f ? -0.07f : 0.02f;
            eng::Object& holster = part(set, man, kFoeHolster, {c.x + side * (half.x + 0.05f), waist - 0.15f, c.z + back},
                                        pitch(-12.f), eng::Shape::Box, {0.11f, 0.28f, 0.15f}, kLeather, "leather");
            eng::Object& gun = part(set, holster, "Grip", {0.f, 0.18f, -0.04f}, pitch(-24.f), eng::Shape::Box,
                                    {0.075f, 0.15f, 0.08f}, {0.45f, 0.28f, 0.14f, 1.f}, "wood");
            part(set, gun, "Hammer", {0.f, 0.07f, 0.05f}, eng::identityRotation(), eng::Shape::Box,
                 {0.06f, 0.06f, 0.12f}, kSteel, "metal", 0.3f);
        }
    }

    // Last of his children, so that it moves his parts after his own hooks.
    eng::Object& tell = set.create(std::string(kFoeTell), &man);
    tell.setLayer(eng::Layers::IgnoreRaycast);
    auto& alert = tell.addComponent<FoeAlert>();
    alert.Arm = man.findChild("ArmR");
    alert.Hand = man.findChild("HandR");
    alert.Band = man.findChild("Band");
}

eng::Object* findBelow(eng::Object& o, std::string_view name) {
    for (eng::Object* child : o.children()) {
        if (child->name() == name) return child;
        if (eng::Object* found = findBelow(*child, name)) return found;
    }
    return nullptr;
}

void dressDog(eng::Template& set, eng::Object& dog) {
    eng::Object* collar = findBelow(dog, "Collar");
    eng::MeshRenderer* r = shapeOf(collar);
    if (!r) return;
    // A broad collar standing out from the neck, studded all round, the
    // studs pointing out in its own plane; sized by the collar, so that the
    // terrier's are a terrier's.
    r->size.x *= 1.2f;
    r->size.z *= 1.2f;
    r->size.y *= 1.6f;
    const float radius = 0.5f * std::max(r->size.x, r->size.z);
    const float scale = radius / 0.12f;
    constexpr int kSpikes = 10;
    for (int i = 0; i < kSpikes; ++i) {
        const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(i) / kSpikes;
        const eng::Vec3 out{std::cos(a), 0.f, std::sin(a)};
        // Up (the cone's tip) turned onto the outward direction.
        const eng::Quat turn = glm::angleAxis(-a, eng::kUp) * glm::angleAxis(glm::radians(-90.f), eng::kForward);
        part(set, *collar, kFoeSpike, out * (radius + 0.03f * scale), turn, eng::Shape::Cone,
             eng::Vec3(0.05f, 0.09f, 0.05f) * scale, kSteel, "metal", 0.35f);
    }
}

}  // namespace

void dressFoes(eng::Template& set) {
    // The list first: dressing adds objects to the template.
    std::vector<eng::Object*> gunmen, dogs;
    for (const auto& o : set.objects()) {
        if (IsGunman(*o)) gunmen.push_back(o.get());
        else if (IsAttackDog(*o)) dogs.push_back(o.get());
    }
    for (eng::Object* man : gunmen) dressGunman(set, *man);
    for (eng::Object* dog : dogs) dressDog(set, *dog);
}

}  // namespace tolvane
