#include "content/foe_look.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/layers.h"
#include "opponents/FoeAlert.h"
#include "opponents/OpponentSupport.h"

namespace tolvane {
namespace {

constexpr eng::Color kLeather{0.3f, 0.17f, 0.08f, 1.f};
constexpr eng::Color kGunMetal{0.2f, 0.2f, 0.21f, 1.f};
constexpr eng::Color kScar{0.62f, 0.12f, 0.12f, 1.f};
constexpr eng::Color kSpike{0.86f, 0.86f, 0.8f, 1.f};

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
    // Bright enough to read under the dim lamps of a cellar.
    scarlet(man.findChild("Band"), 0.25f);
    scarlet(man.findChild("Tie"), 0.15f);

    if (eng::Object* head = man.findChild("Head"); const eng::MeshRenderer* r = shapeOf(head)) {
        // Down his left cheek, on the skin.
        const eng::Vec3 half = r->size * 0.5f;
        const eng::Vec3 at = head->localPosition() + eng::Vec3(-0.45f * half.x, -0.05f * half.y, 0.86f * half.z);
        part(set, man, kFoeScar, at, eng::yawRotation(-28.f) * glm::angleAxis(glm::radians(-24.f), eng::kForward),
             eng::Shape::Box, {0.02f, 0.11f, 0.02f}, kScar, "plain", 0.1f);
    }

    if (eng::Object* coat = man.findChild("Coat"); const eng::MeshRenderer* r = shapeOf(coat)) {
        const eng::Vec3 c = coat->localPosition();
        const eng::Vec3 half = r->size * 0.5f;
        const float waist = c.y - half.y + 0.03f;
        eng::Object& belt = part(set, man, kFoeBelt, {c.x, waist, c.z}, eng::identityRotation(), eng::Shape::Box,
                                 {r->size.x + 0.03f, 0.07f, r->size.z + 0.03f}, kLeather, "leather");
        part(set, belt, "Buckle", {0.f, 0.f, half.z + 0.02f}, eng::identityRotation(), eng::Shape::Box,
             {0.07f, 0.05f, 0.01f}, {0.79f, 0.64f, 0.29f, 1.f}, "brass", 0.2f);
        // On his left hip, outside the coat, so that it shows from every
        // side; the gun hand is his right.
        eng::Object& holster = part(set, man, kFoeHolster, {c.x - half.x - 0.04f, waist - 0.16f, c.z + 0.02f},
                                    pitch(-12.f), eng::Shape::Box, {0.1f, 0.26f, 0.14f}, kLeather, "leather");
        eng::Object& gun = part(set, holster, "Grip", {0.f, 0.17f, -0.03f}, pitch(-20.f), eng::Shape::Box,
                                {0.07f, 0.13f, 0.07f}, {0.43f, 0.27f, 0.15f, 1.f}, "wood");
        part(set, gun, "Hammer", {0.f, 0.06f, 0.05f}, eng::identityRotation(), eng::Shape::Box, {0.05f, 0.05f, 0.1f},
             kGunMetal, "metal", 0.1f);
    }

    // Last of his children, so that it moves his parts after his own hooks.
    auto& alert = set.create(std::string(kFoeTell), &man).addComponent<FoeAlert>();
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
    const eng::MeshRenderer* r = shapeOf(collar);
    if (!r) return;
    // Eight studs round the ring, in the collar's own plane, pointing out;
    // sized by the collar, so that the terrier's are a terrier's.
    const float radius = 0.5f * std::max(r->size.x, r->size.z);
    const float scale = radius / 0.1f;
    constexpr int kSpikes = 8;
    for (int i = 0; i < kSpikes; ++i) {
        const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(i) / kSpikes;
        const eng::Vec3 out{std::cos(a), 0.f, std::sin(a)};
        // Up (the cone's tip) turned onto the outward direction.
        const eng::Quat turn = glm::angleAxis(-a, eng::kUp) * glm::angleAxis(glm::radians(-90.f), eng::kForward);
        part(set, *collar, kFoeSpike, out * (radius + 0.02f * scale), turn, eng::Shape::Cone,
             eng::Vec3(0.04f, 0.07f, 0.04f) * scale, kSpike, "metal", 0.25f);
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
