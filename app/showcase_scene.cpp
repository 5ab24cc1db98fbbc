/*
 * Builds a furnished room, its cast and a screen overlay inside an eng::World, and wraps that
 * world in a GameHost. Small helpers create objects, fill in their fields and hand back
 * references, which the build functions use to hang further parts below them or to adjust the
 * result. The host's constructor adds the input and UI systems first, then registers and loads the
 * scene, so both systems exist when the build functions run. After that, input events go through a
 * stored Input pointer, and each frame advances the world and a counter that can end the run.
 */
#include "app/showcase_scene.h"

#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"

namespace tolvane::app {

namespace {

using eng::Color;
using eng::Object;
using eng::Shape;
using eng::Vec3;
using eng::World;

constexpr Color kWhite{1.f, 1.f, 1.f, 1.f};

// The size goes into the renderer and not into the object's scale, so a piece can be turned or
// given children without stretching them. The position is local to the parent, and any rotation is
// left to the caller through the returned reference.
Object& piece(World& w, Object* parent, const char* name, Shape shape, Vec3 size, Vec3 at, Color color = kWhite,
             const char* material = "plain", float emissive = 0.f) {
    Object& o = w.createObject(name, parent);
    o.setLocalPosition(at);
    auto& r = o.addComponent<eng::MeshRenderer>();
    r.shape = shape;
    r.size = size;
    r.color = color;
    r.material = material;
    r.emissive = emissive;
    return o;
}

// An object without a renderer that serves as the local origin of its children. Groups here stand
// at floor level, apart from the pendant, so a child's y reads as its height above the floor. The
// yaw is passed on as given, such as 230, while the angleAxis calls convert with glm::radians
// first.
Object& group(World& w, const char* name, Vec3 at, float yaw = 0.f, Object* parent = nullptr) {
    Object& o = w.createObject(name, parent);
    o.setLocalPosition(at);
    o.setLocalRotation(eng::yawRotation(yaw));
    return o;
}

// Filled by position in the calls below, so the member order matters: a look without a hat still
// has to pass something for the hat colour before it can reach hasHat.
struct Look {
    Color coat;
    Color trousers;
    Color hat;
    bool hasHat = true;
    Color skin{0.93f, 0.76f, 0.62f, 1.f};
};

// A standing figure of primitives, about 1.8 units tall, facing +z.
Object& figure(World& w, const char* name, Vec3 at, float yaw, const Look& look, float bulk = 1.f) {
    Object& root = group(w, name, at, yaw);
    // Widens x and z but leaves the height alone. The children inherit it, so their spacing grows
    // along with their girth: a bulk of 1.35 moves an arm from 0.3 to 0.405 off the middle.
    root.setLocalScale(Vec3(bulk, 1.f, bulk));
    for (float side : {-1.f, 1.f}) {
        piece(w, &root, "leg", Shape::Capsule, {0.17f, 0.85f, 0.17f}, {0.11f * side, 0.43f, 0.f}, look.trousers, "cloth");
        piece(w, &root, "shoe", Shape::Box, {0.14f, 0.08f, 0.26f}, {0.11f * side, 0.04f, 0.05f},
             {0.12f, 0.08f, 0.06f, 1.f}, "leather");
        Object& arm = piece(w, &root, "arm", Shape::Capsule, {0.14f, 0.62f, 0.14f}, {0.3f * side, 1.12f, 0.02f},
                           look.coat, "cloth");
        // The sign follows the side, so the arms mirror each other and their lower ends swing
        // outwards. Half the arm's length is 0.31, which puts its end at 0.3 + 0.31 * sin(8°) =
        // 0.343, next to the hand at 0.34.
        arm.setLocalRotation(glm::angleAxis(glm::radians(8.f * side), eng::kForward));
        piece(w, &root, "hand", Shape::Sphere, {0.1f, 0.11f, 0.1f}, {0.34f * side, 0.8f, 0.03f}, look.skin, "skin");
    }
    piece(w, &root, "coat", Shape::Capsule, {0.48f, 0.95f, 0.3f}, {0.f, 1.08f, 0.f}, look.coat, "cloth");
    piece(w, &root, "collar", Shape::Box, {0.2f, 0.14f, 0.05f}, {0.f, 1.42f, 0.14f}, {0.9f, 0.88f, 0.82f, 1.f},
         "cloth");
    piece(w, &root, "head", Shape::Sphere, {0.24f, 0.27f, 0.25f}, {0.f, 1.66f, 0.f}, look.skin, "skin");
    if (look.hasHat) {
        piece(w, &root, "brim", Shape::Cylinder, {0.42f, 0.025f, 0.42f}, {0.f, 1.76f, 0.f}, look.hat, "cloth");
        piece(w, &root, "crown", Shape::Cylinder, {0.26f, 0.14f, 0.27f}, {0.f, 1.84f, 0.f}, look.hat, "cloth");
        // Slightly wider than the crown, 0.265 against 0.26, so that it shows around the outside
        // instead of vanishing inside it.
        piece(w, &root, "band", Shape::Cylinder, {0.265f, 0.035f, 0.275f}, {0.f, 1.79f, 0.f}, {0.1f, 0.08f, 0.07f, 1.f},
             "cloth");
    }
    return root;
}

// The back is at local -z, so a sitter looks along +z and the yaw turns that direction.
void chair(World& w, Vec3 at, float yaw) {
    Object& c = group(w, "chair", at, yaw);
    const Color wood{0.42f, 0.26f, 0.15f, 1.f};
    piece(w, &c, "seat", Shape::Box, {0.5f, 0.08f, 0.5f}, {0.f, 0.46f, 0.f}, {0.45f, 0.1f, 0.1f, 1.f}, "velvet");
    piece(w, &c, "back", Shape::Box, {0.5f, 0.62f, 0.06f}, {0.f, 0.8f, -0.23f}, wood, "wood");
    // Legs 0.44 tall centred at 0.22 stand exactly on the floor and reach 0.02 into the seat,
    // whose underside is at 0.42.
    for (float x : {-0.21f, 0.21f})
        for (float z : {-0.21f, 0.21f}) piece(w, &c, "leg", Shape::Box, {0.05f, 0.44f, 0.05f}, {x, 0.22f, z}, wood, "wood");
}

void bookshelf(World& w, Vec3 at, float yaw) {
    Object& s = group(w, "bookshelf", at, yaw);
    const Color wood{0.36f, 0.22f, 0.13f, 1.f};
    piece(w, &s, "frame", Shape::Box, {1.6f, 2.2f, 0.05f}, {0.f, 1.1f, -0.18f}, wood, "wood");
    for (float x : {-0.78f, 0.78f}) piece(w, &s, "side", Shape::Box, {0.05f, 2.2f, 0.4f}, {x, 1.1f, 0.f}, wood, "wood");
    const Color books[] = {{0.45f, 0.1f, 0.08f, 1.f}, {0.12f, 0.22f, 0.16f, 1.f}, {0.5f, 0.38f, 0.2f, 1.f},
                           {0.15f, 0.14f, 0.25f, 1.f}, {0.3f, 0.18f, 0.1f, 1.f}};
    for (int shelf = 0; shelf < 4; ++shelf) {
        // Boards lie at 0.1, 0.65, 1.2 and 1.75. The tallest book ends 0.46 above its board's
        // centre and the next board's underside is 0.53 above it, so a smaller step soon makes the
        // books pierce the board.
        const float y = 0.1f + 0.55f * static_cast<float>(shelf);
        piece(w, &s, "shelf", Shape::Box, {1.52f, 0.04f, 0.38f}, {0.f, y, 0.f}, wood, "wood");
        // The topmost board is placed but stays empty.
        if (shelf == 3) break;
        float x = -0.7f;
        // Here x is the left edge of the next book. The last one starts below 0.6 and is at most
        // 0.11 wide, so the row ends before 0.71, inside the side panel's inner face at 0.755.
        for (int b = 0; x < 0.6f; ++b) {
            // Remainders stand in for random numbers, so the books come out the same in every
            // build. Widths cycle through 0.05, 0.08 and 0.11; heights start at another point of
            // their cycle on each filled shelf: 0.34, 0.44, 0.39 on the lowest, 0.39, 0.34, 0.44
            // on the next.
            const float width = 0.05f + 0.03f * static_cast<float>((b * 7 + shelf * 3) % 3);
            const float height = 0.34f + 0.05f * static_cast<float>((b * 5 + shelf) % 3);
            // Boxes are placed by their centre, hence the halves; the 0.02 is half the board's
            // thickness. The first book, 0.05 by 0.34 on the board at 0.1, is centred at x =
            // -0.675 and y = 0.1 + 0.02 + 0.17 = 0.29.
            piece(w, &s, "book", Shape::Box, {width, height, 0.26f}, {x + width * 0.5f, y + 0.02f + height * 0.5f, 0.02f},
                 books[(b + shelf * 2) % 5], "leather");
            x += width + 0.008f;
        }
    }
}

// North is +z and east is +x. Only the shell, the rugs and the crate are children of the Room
// object; furniture, figures and lights stand in groups or objects of their own, so moving Room
// would leave them behind.
void buildRoom(World& w) {
    const Color darkWood{0.3f, 0.18f, 0.1f, 1.f};

    Object& room = group(w, "Room", {0.f, 0.f, 0.f});
    // Centred half its thickness below zero, which puts the walking surface at y = 0, the level
    // from which the other heights are measured.
    piece(w, &room, "floor", Shape::Box, {9.f, 0.1f, 9.f}, {0.f, -0.05f, 0.f}, kWhite, "wood");
    piece(w, &room, "rug border", Shape::Box, {4.6f, 0.012f, 3.4f}, {0.3f, 0.006f, 0.6f}, {0.55f, 0.4f, 0.18f, 1.f},
         "cloth");
    // Its top is at 0.02 and the border's at 0.012. The difference keeps the two surfaces from
    // lying in one plane, where they would flicker.
    piece(w, &room, "rug", Shape::Box, {4.3f, 0.02f, 3.1f}, {0.3f, 0.01f, 0.6f}, {0.4f, 0.09f, 0.08f, 1.f}, "cloth");

    // North wall with a doorway in the middle.
    for (float x : {-2.55f, 2.55f}) {
        // Each half spans 0.6 to 4.5 on its side of the middle, which leaves a doorway 1.2 wide.
        piece(w, &room, "wall", Shape::Box, {3.9f, 3.f, 0.25f}, {x, 1.5f, 4.6f}, kWhite, "wallpaper");
        // Wall, panelling and rail get deeper in turn, with room-side faces at z = 4.475, 4.42 and
        // 4.38, so each stands out in front of the one before.
        piece(w, &room, "wainscot", Shape::Box, {3.9f, 1.f, 0.3f}, {x, 0.5f, 4.57f}, darkWood, "wood");
        piece(w, &room, "rail", Shape::Box, {3.9f, 0.06f, 0.34f}, {x, 1.02f, 4.55f}, {0.6f, 0.45f, 0.2f, 1.f}, "brass");
    }
    // Closes the gap above the door: it is as wide as the doorway and runs from 2.2, the door's
    // top, to 3.0, the top of the walls.
    piece(w, &room, "lintel", Shape::Box, {1.2f, 0.8f, 0.25f}, {0.f, 2.6f, 4.6f}, kWhite, "wallpaper");
    piece(w, &room, "door", Shape::Box, {1.1f, 2.2f, 0.08f}, {0.f, 1.1f, 4.62f}, {0.22f, 0.12f, 0.07f, 1.f}, "wood");
    piece(w, &room, "door frame", Shape::Box, {1.3f, 0.1f, 0.3f}, {0.f, 2.22f, 4.55f}, darkWood, "wood");
    piece(w, &room, "knob", Shape::Sphere, {0.08f, 0.08f, 0.08f}, {0.4f, 1.05f, 4.52f}, kWhite, "brass");

    // West wall: bare brick with a window of moonlight.
    piece(w, &room, "wall", Shape::Box, {0.25f, 3.f, 9.4f}, {-4.6f, 1.5f, 0.f}, kWhite, "brick");
    // The pane stands 0.03 out from the brick, whose inner face is at x = -4.475, so no hole in
    // the wall is needed. Its glow is a material value; the moonlight that falls into the room is
    // a separate light further down.
    piece(w, &room, "window", Shape::Box, {0.05f, 1.3f, 1.6f}, {-4.47f, 1.7f, -0.8f}, {0.35f, 0.45f, 0.6f, 1.f},
         "glass", 0.8f);
    piece(w, &room, "window sill", Shape::Box, {0.2f, 0.06f, 1.8f}, {-4.42f, 1.02f, -0.8f}, darkWood, "wood");

    // East wall: papered above dark panelling.
    piece(w, &room, "wall", Shape::Box, {0.25f, 3.f, 9.4f}, {4.6f, 1.5f, 0.f}, kWhite, "wallpaper");
    piece(w, &room, "wainscot", Shape::Box, {0.3f, 1.f, 9.4f}, {4.57f, 0.5f, 0.f}, darkWood, "wood");
    piece(w, &room, "rail", Shape::Box, {0.34f, 0.06f, 9.4f}, {4.55f, 1.02f, 0.f}, {0.6f, 0.45f, 0.2f, 1.f}, "brass");

    // A card table under a pendant lamp.
    Object& table = group(w, "table", {0.3f, 0.f, 0.6f});
    piece(w, &table, "top", Shape::Cylinder, {1.5f, 0.06f, 1.5f}, {0.f, 0.76f, 0.f}, kWhite, "wood");
    // Things on the table stack by their heights: the wood ends at 0.79, the felt fills 0.79 to
    // 0.80 and the cards begin at 0.801. Raising the top means raising everything above it by the
    // same amount.
    piece(w, &table, "felt", Shape::Cylinder, {1.3f, 0.01f, 1.3f}, {0.f, 0.795f, 0.f}, {0.1f, 0.28f, 0.16f, 1.f}, "cloth");
    piece(w, &table, "stem", Shape::Cylinder, {0.14f, 0.72f, 0.14f}, {0.f, 0.38f, 0.f}, darkWood, "wood");
    piece(w, &table, "foot", Shape::Cylinder, {0.6f, 0.05f, 0.6f}, {0.f, 0.025f, 0.f}, darkWood, "wood");
    piece(w, &table, "bottle", Shape::Cylinder, {0.1f, 0.3f, 0.1f}, {0.25f, 0.95f, 0.1f}, {0.3f, 0.45f, 0.25f, 0.8f},
         "glass");
    piece(w, &table, "neck", Shape::Cylinder, {0.04f, 0.1f, 0.04f}, {0.25f, 1.15f, 0.1f}, {0.3f, 0.45f, 0.25f, 0.8f},
         "glass");
    piece(w, &table, "glass", Shape::Cylinder, {0.07f, 0.1f, 0.07f}, {-0.2f, 0.85f, 0.3f}, kWhite, "glass");
    piece(w, &table, "whisky", Shape::Cylinder, {0.06f, 0.04f, 0.06f}, {-0.2f, 0.82f, 0.3f}, {0.7f, 0.4f, 0.1f, 0.9f},
         "glass");
    // Fans five cards around the middle one: k = 0 lies at x = -0.25 turned by -20, k = 2 at -0.13
    // unturned, k = 4 at -0.01 turned by 20. The step of 0.06 is less than a card's width of 0.09,
    // so neighbours overlap.
    for (int k = 0; k < 5; ++k) {
        Object& card = piece(w, &table, "card", Shape::Box, {0.09f, 0.004f, 0.13f},
                            {-0.25f + 0.06f * static_cast<float>(k), 0.803f, -0.25f}, kWhite, "paper");
        card.setLocalRotation(eng::yawRotation(-20.f + 10.f * static_cast<float>(k)));
    }
    piece(w, &table, "ashtray", Shape::Cylinder, {0.16f, 0.03f, 0.16f}, {0.05f, 0.81f, 0.35f}, kWhite, "metal");
    piece(w, &table, "chips", Shape::Cylinder, {0.06f, 0.08f, 0.06f}, {-0.35f, 0.84f, 0.05f}, {0.6f, 0.1f, 0.1f, 1.f},
         "plain");
    // Chairs take world positions, not table ones, so they have to be moved along with the table.
    // The yaws face them towards it: this one stands 1.0 south of the table's centre and needs no
    // turn.
    chair(w, {0.3f, 0.f, -0.4f}, 0.f);
    chair(w, {1.3f, 0.f, 0.9f}, -100.f);
    chair(w, {-0.7f, 0.f, 1.1f}, 120.f);

    Object& pendant = group(w, "pendant", {0.3f, 2.6f, 0.6f});
    piece(w, &pendant, "cord", Shape::Cylinder, {0.02f, 0.4f, 0.02f}, {0.f, 0.3f, 0.f}, {0.1f, 0.1f, 0.1f, 1.f});
    piece(w, &pendant, "shade", Shape::Cone, {0.7f, 0.35f, 0.7f}, {0.f, 0.f, 0.f}, {0.2f, 0.3f, 0.2f, 1.f}, "metal");
    piece(w, &pendant, "bulb", Shape::Sphere, {0.14f, 0.14f, 0.14f}, {0.f, -0.17f, 0.f}, {1.f, 0.9f, 0.7f, 1.f},
         "plain", 1.f);
    // The light has an object of its own so that it can hang below the bulb and the shade, at a
    // world height of 2.6 - 0.3 = 2.3. The emissive value of the bulb only concerns how that mesh
    // looks.
    auto& pendantLight = w.createObject("pendant light", &pendant).addComponent<eng::Light>();
    pendantLight.object().setLocalPosition({0.f, -0.3f, 0.f});
    pendantLight.intensity = 2.2f;
    pendantLight.range = 8.f;

    // A chesterfield against the east wall.
    Object& sofa = group(w, "sofa", {3.8f, 0.f, -0.8f}, -90.f);
    const Color leather{0.35f, 0.16f, 0.09f, 1.f};
    piece(w, &sofa, "base", Shape::Box, {2.3f, 0.42f, 0.9f}, {0.f, 0.25f, 0.f}, leather, "leather");
    piece(w, &sofa, "back", Shape::Box, {2.3f, 0.5f, 0.22f}, {0.f, 0.68f, -0.36f}, leather, "leather");
    for (float x : {-1.1f, 1.1f}) piece(w, &sofa, "arm", Shape::Capsule, {0.26f, 0.62f, 0.9f}, {x, 0.5f, 0.f}, leather, "leather");
    for (float x : {-0.55f, 0.55f})
        piece(w, &sofa, "cushion", Shape::Box, {1.05f, 0.14f, 0.7f}, {x, 0.52f, 0.06f}, leather, "leather");

    // The writing desk with its green lamp.
    Object& desk = group(w, "desk", {-3.3f, 0.f, 3.2f}, 30.f);
    piece(w, &desk, "top", Shape::Box, {1.6f, 0.06f, 0.8f}, {0.f, 0.76f, 0.f}, kWhite, "wood");
    for (float x : {-0.55f, 0.55f})
        piece(w, &desk, "drawers", Shape::Box, {0.45f, 0.72f, 0.74f}, {x, 0.37f, 0.f}, darkWood, "wood");
    piece(w, &desk, "lamp base", Shape::Cylinder, {0.16f, 0.03f, 0.16f}, {-0.45f, 0.8f, 0.15f}, kWhite, "brass");
    piece(w, &desk, "lamp stem", Shape::Cylinder, {0.025f, 0.3f, 0.025f}, {-0.45f, 0.95f, 0.15f}, kWhite, "brass");
    piece(w, &desk, "lamp shade", Shape::Capsule, {0.42f, 0.14f, 0.16f}, {-0.45f, 1.12f, 0.1f},
         {0.15f, 0.45f, 0.25f, 1.f}, "glass", 0.6f);
    // Sits just under the shade, whose lower edge is at 1.05, and has half the pendant's range, so
    // it stays a local pool of light. As a child of the desk it follows the desk's turn.
    auto& deskLight = w.createObject("desk light", &desk).addComponent<eng::Light>();
    deskLight.object().setLocalPosition({-0.45f, 1.0f, 0.1f});
    deskLight.color = {1.f, 0.9f, 0.65f, 1.f};
    deskLight.intensity = 1.6f;
    deskLight.range = 4.f;
    piece(w, &desk, "papers", Shape::Box, {0.3f, 0.01f, 0.4f}, {0.15f, 0.795f, 0.f}, kWhite, "paper");
    piece(w, &desk, "notepad", Shape::Box, {0.18f, 0.02f, 0.25f}, {0.45f, 0.8f, 0.1f}, {0.45f, 0.1f, 0.1f, 1.f},
         "leather");
    piece(w, &desk, "telephone", Shape::Cylinder, {0.14f, 0.12f, 0.14f}, {0.5f, 0.85f, -0.2f}, {0.06f, 0.06f, 0.06f, 1.f},
         "metal");

    // Floor lamp and gramophone in the north-east corner.
    Object& lamp = group(w, "floor lamp", {3.7f, 0.f, 3.7f});
    piece(w, &lamp, "foot", Shape::Cylinder, {0.35f, 0.04f, 0.35f}, {0.f, 0.02f, 0.f}, kWhite, "brass");
    piece(w, &lamp, "pole", Shape::Cylinder, {0.04f, 1.6f, 0.04f}, {0.f, 0.8f, 0.f}, kWhite, "brass");
    piece(w, &lamp, "shade", Shape::Cone, {0.55f, 0.4f, 0.55f}, {0.f, 1.7f, 0.f}, {0.95f, 0.8f, 0.55f, 1.f}, "cloth",
         0.75f);
    auto& lampLight = w.createObject("lamp light", &lamp).addComponent<eng::Light>();
    lampLight.object().setLocalPosition({0.f, 1.6f, 0.f});
    lampLight.intensity = 1.8f;
    lampLight.range = 6.f;

    Object& gramophone = group(w, "gramophone", {2.3f, 0.f, 3.9f}, 200.f);
    piece(w, &gramophone, "cabinet", Shape::Box, {0.7f, 0.8f, 0.5f}, {0.f, 0.4f, 0.f}, darkWood, "wood");
    piece(w, &gramophone, "record", Shape::Cylinder, {0.4f, 0.01f, 0.4f}, {0.f, 0.81f, 0.f}, {0.05f, 0.05f, 0.05f, 1.f},
         "plain");
    Object& horn = piece(w, &gramophone, "horn", Shape::Cone, {0.6f, 0.7f, 0.6f}, {0.1f, 1.25f, -0.1f}, kWhite, "brass");
    horn.setLocalRotation(glm::angleAxis(glm::radians(-140.f), eng::kRight));

    bookshelf(w, {4.25f, 0.f, 1.9f}, -90.f);
    Object& safe = group(w, "safe", {-3.9f, 0.f, -3.6f}, 60.f);
    piece(w, &safe, "body", Shape::Box, {0.8f, 0.9f, 0.7f}, {0.f, 0.45f, 0.f}, {0.15f, 0.16f, 0.15f, 1.f}, "metal");
    // A cylinder's axis is y, so a quarter turn about the x axis lays the flat face against the
    // safe's front. That front is at z = 0.35 and the dial starts at 0.345, so no gap shows.
    piece(w, &safe, "dial", Shape::Cylinder, {0.18f, 0.03f, 0.18f}, {0.f, 0.55f, 0.36f}, kWhite, "brass")
        .setLocalRotation(glm::angleAxis(glm::radians(90.f), eng::kRight));
    piece(w, &room, "crate", Shape::Box, {0.5f, 0.5f, 0.5f}, {1.8f, 0.25f, -2.9f}, kWhite, "wood")
        .setLocalRotation(eng::yawRotation(20.f));
    Object& plant = group(w, "plant", {-3.8f, 0.f, 1.2f});
    piece(w, &plant, "pot", Shape::Cylinder, {0.4f, 0.45f, 0.4f}, {0.f, 0.22f, 0.f}, {0.55f, 0.3f, 0.2f, 1.f}, "stone");
    piece(w, &plant, "leaves", Shape::Sphere, {0.8f, 0.9f, 0.8f}, {0.f, 0.9f, 0.f}, {0.16f, 0.3f, 0.14f, 1.f}, "cloth");

    // The cast.
    Object& detective = figure(w, "Player", {-1.0f, 0.f, -2.0f}, 20.f,
                               {{0.62f, 0.52f, 0.36f, 1.f}, {0.25f, 0.22f, 0.2f, 1.f}, {0.3f, 0.22f, 0.15f, 1.f}});
    // The helper sets the name only; the tag is a separate property and needs this call although
    // the two words are equal.
    detective.setTag("Player");
    Object& gunman = figure(w, "Gunman", {2.3f, 0.f, 1.6f}, 230.f,
                            {{0.11f, 0.11f, 0.13f, 1.f}, {0.1f, 0.1f, 0.12f, 1.f}, {0.06f, 0.06f, 0.06f, 1.f}});
    // A child of the figure's root, so it turns with the gunman. It shares the x of the hand,
    // 0.34, and sits further forward.
    piece(w, &gunman, "gun", Shape::Box, {0.05f, 0.09f, 0.26f}, {0.34f, 0.84f, 0.15f}, {0.08f, 0.08f, 0.08f, 1.f},
         "metal");
    // The empty braces fill the hat's place so that false lands on hasHat; the hat colour is then
    // never read.
    figure(w, "Bouncer", {1.3f, 0.f, 3.7f}, 190.f,
           {{0.07f, 0.07f, 0.07f, 1.f}, {0.08f, 0.08f, 0.09f, 1.f}, {}, false, {0.8f, 0.6f, 0.48f, 1.f}}, 1.35f);
    Object& lady = group(w, "Twin", {-2.4f, 0.f, 2.4f}, 150.f);
    piece(w, &lady, "dress", Shape::Cone, {0.65f, 1.2f, 0.6f}, {0.f, 0.6f, 0.f}, {0.5f, 0.08f, 0.1f, 1.f}, "velvet");
    piece(w, &lady, "bodice", Shape::Capsule, {0.36f, 0.6f, 0.26f}, {0.f, 1.2f, 0.f}, {0.5f, 0.08f, 0.1f, 1.f}, "velvet");
    piece(w, &lady, "pearls", Shape::Cylinder, {0.2f, 0.03f, 0.2f}, {0.f, 1.45f, 0.f}, {0.95f, 0.92f, 0.85f, 1.f},
         "glass");
    piece(w, &lady, "head", Shape::Sphere, {0.22f, 0.25f, 0.23f}, {0.f, 1.6f, 0.f}, {0.95f, 0.8f, 0.7f, 1.f}, "skin");
    piece(w, &lady, "cloche", Shape::Sphere, {0.27f, 0.2f, 0.28f}, {0.f, 1.7f, -0.01f}, {0.12f, 0.1f, 0.1f, 1.f},
         "velvet");
    Object& dog = group(w, "Dog", {-2.6f, 0.f, -0.2f}, 70.f);
    dog.setTag("Dog");
    const Color fur{0.36f, 0.24f, 0.15f, 1.f};
    Object& body = piece(w, &dog, "body", Shape::Capsule, {0.32f, 0.8f, 0.34f}, {0.f, 0.42f, 0.f}, fur, "cloth");
    // Lays the upright capsule along z. Its y size of 0.8 becomes the length, from -0.4 to 0.4,
    // and its z size of 0.34 the height, from 0.25 to 0.59, so legs ending at 0.3 reach into it.
    body.setLocalRotation(glm::angleAxis(glm::radians(90.f), eng::kRight));
    piece(w, &dog, "head", Shape::Sphere, {0.24f, 0.24f, 0.3f}, {0.f, 0.62f, 0.42f}, fur, "cloth");
    piece(w, &dog, "snout", Shape::Box, {0.12f, 0.1f, 0.16f}, {0.f, 0.58f, 0.6f}, {0.2f, 0.13f, 0.08f, 1.f}, "cloth");
    for (float x : {-0.09f, 0.09f}) {
        piece(w, &dog, "ear", Shape::Box, {0.06f, 0.14f, 0.08f}, {x, 0.72f, 0.38f}, {0.2f, 0.13f, 0.08f, 1.f}, "cloth");
        for (float z : {-0.26f, 0.26f})
            piece(w, &dog, "leg", Shape::Cylinder, {0.08f, 0.3f, 0.08f}, {x, 0.15f, z}, fur, "cloth");
    }
    Object& tail = piece(w, &dog, "tail", Shape::Capsule, {0.05f, 0.3f, 0.05f}, {0.f, 0.55f, -0.48f}, fur, "cloth");
    // Leans the upper end backwards, away from the head, while the lower end sinks into the rear
    // of the body.
    tail.setLocalRotation(glm::angleAxis(glm::radians(-50.f), eng::kRight));

    // Moonlight through the window, cool and faint.
    auto& moon = w.createObject("moonlight").addComponent<eng::Light>();
    moon.kind = eng::LightKind::Directional;
    moon.color = {0.45f, 0.55f, 0.8f, 1.f};
    moon.intensity = 0.35f;
    // A directional light is defined by its rotation, so no position is set. The direction runs
    // east and down, as if coming in through the west window.
    moon.object().setRotation(eng::lookRotation({0.8f, -0.6f, 0.3f}));

    auto& camera = w.createObject("Main Camera").addComponent<eng::Camera>();
    camera.fieldOfView = 48.f;
    // The point the camera aims at is about 12.2 units away, early in the fog's span. Moving the
    // camera back without shifting both fog distances would dim the whole room.
    camera.fogStart = 10.f;
    camera.fogEnd = 22.f;
    camera.ambient = {0.13f, 0.1f, 0.08f, 1.f};
    // Looks in from the south and above, where buildRoom puts neither a wall nor a ceiling.
    camera.object().setPosition({0.f, 9.f, -8.2f});
    // Target minus eye. The eye repeats the position set just before, so the two have to be
    // changed together.
    camera.object().setRotation(eng::lookRotation(Vec3(0.f, 0.3f, 0.4f) - Vec3(0.f, 9.f, -8.2f)));
}

eng::UiButton& button(World& w, Object* parent, const char* name, eng::UiRect rect, const char* label,
                      const char* picture = "") {
    auto& b = w.createObject(name, parent).addComponent<eng::UiButton>();
    b.rect = rect;
    b.label = label;
    b.picture = picture;
    return b;
}

eng::UiImage& image(World& w, Object* parent, const char* name, eng::UiRect rect, const char* picture,
                    Color color = kWhite) {
    auto& i = w.createObject(name, parent).addComponent<eng::UiImage>();
    i.rect = rect;
    i.picture = picture;
    i.color = color;
    return i;
}

// The alignment places the text inside its rectangle and is independent of the anchor within the
// rectangle, which places the rectangle itself.
eng::UiText& label(World& w, Object* parent, const char* name, eng::UiRect rect, const char* text, float size,
                   eng::Anchor align = eng::Anchor::TopLeft) {
    auto& t = w.createObject(name, parent).addComponent<eng::UiText>();
    t.rect = rect;
    t.text = text;
    t.fontSize = size;
    t.alignment = align;
    return t;
}

// A rectangle is given as anchor, offset and size. Offsets count right and down, so elements
// anchored to the right or bottom use negative ones to move inwards: {-24, 20} at the top right is
// 24 in and 20 down.
void buildHud(World& w) {
    using eng::Anchor;
    Object& hud = w.createObject("HUD");
    hud.addComponent<eng::UiCanvas>();

    image(w, &hud, "HPFull", {Anchor::TopLeft, {24, 20}, {54, 54}}, "heart");
    image(w, &hud, "HPHalf", {Anchor::TopLeft, {84, 20}, {54, 54}}, "heart_half");
    // The escapes are the UTF-8 bytes of a middle dot. A hex escape swallows any hex digits that
    // follow, so the spaces before BACK also keep its B out of the escape.
    label(w, &hud, "room", {Anchor::Top, {0, 18}, {700, 40}}, "THE BLUE PARROT  \xc2\xb7  BACK ROOM", 26.f,
          Anchor::Top)
        .color = {0.85f, 0.72f, 0.45f, 1.f};
    button(w, &hud, "home", {Anchor::TopRight, {-24, 20}, {64, 64}}, "", "home");
    button(w, &hud, "sound", {Anchor::TopRight, {-98, 20}, {64, 64}}, "", "sound_on");

    // Movement cross, bottom left.
    Object& pad = w.createObject("PlayerMovementOnScreenBTN", &hud);
    // Columns at 30, 110 and 190 and rows at -190, -110 and -30 are 80 apart, which leaves 4
    // between buttons of 76.
    const struct {
        const char* name;
        float x, y;
        const char* picture;
    } arrows[] = {{"up", 110, -190, "arrow_up"},
                  {"left", 30, -110, "arrow_left"},
                  {"right", 190, -110, "arrow_right"},
                  {"down", 110, -30, "arrow_down"}};
    for (const auto& a : arrows) button(w, &pad, a.name, {Anchor::BottomLeft, {a.x, a.y}, {76, 76}}, "", a.picture);

    // Gun and action, bottom right.
    auto& gunButton = button(w, &hud, "GunButtom", {Anchor::BottomRight, {-30, -30}, {110, 110}}, "", "gun");
    label(w, &gunButton.object(), "bullets", {Anchor::BottomRight, {-10, -6}, {40, 30}}, "6", 26.f,
          Anchor::BottomRight);
    button(w, &hud, "action", {Anchor::BottomRight, {-30, -160}, {110, 56}}, "ACT");

    // Inventory along the right edge.
    auto& inv = image(w, &hud, "Inventory", {Anchor::Right, {-24, -20}, {96, 330}}, "panel");
    const char* items[] = {"notepad", "money", "vinyl", "healthpack"};
    // Each string serves as both object name and picture. The last item starts at 16 + 76 * 3 =
    // 244 and ends at 308, inside the panel's 330; a fifth would need a taller panel and a higher
    // loop bound.
    for (int i = 0; i < 4; ++i)
        image(w, &inv.object(), items[i], {Anchor::Top, {0, 16.f + 76.f * static_cast<float>(i)}, {64, 64}}, items[i]);

    // A line of dialogue with its portrait.
    auto& panel = image(w, &hud, "BGPanel", {Anchor::Bottom, {0, -28}, {700, 150}}, "panel");
    image(w, &panel.object(), "NPCIcon", {Anchor::Left, {18, 0}, {108, 108}}, "portrait_npc");
    auto& line = w.createObject("DialogueText", &panel.object()).addComponent<eng::UiRichText>();
    // Starts 20 to the right of the portrait, which ends at 18 + 108 = 126, and stops at 676 of
    // the panel's 700.
    line.rect = {Anchor::TopLeft, {146, 22}, {530, 110}};
    line.fontSize = 24.f;
    line.text =
        "<b><color=#d9b25f>SHE:</color></b> Nobody walks into the back room of the Parrot without the word, "
        "detective. <i>So what\xe2\x80\x99s the password?</i>";
}

class ShowcaseHost final : public GameHost {
public:
    ShowcaseHost(int width, int height, long frames) : frames_(frames) {
        // The input system gets its screen size before the UI system and the scene are created, so
        // neither is built against an unset size.
        input_ = &world_.addSystem<eng::Input>();
        input_->setScreenSize(width, height);
        world_.addSystem<eng::UiSystem>(world_);
        // The builder captures nothing and works on the world it is given. Registration has to
        // come before the load, and both use the same name.
        world_.registerScene("Showcase", [](World& w) {
            buildRoom(w);
            buildHud(w);
        });
        world_.loadSceneNow("Showcase");
    }
    eng::World& world() override { return world_; }
    void frame(float dt) override {
        world_.frame(dt);
        ++done_;
    }
    // A negative limit means no limit, so the run lasts until the world asks to quit. A limit of 3
    // is met after the third frame, and 0 before the first.
    bool finished() const override { return world_.quitRequested() || (frames_ >= 0 && done_ >= frames_); }
    void quit() override { world_.notifyQuit(); }
    void keyDown(const std::string& key) override {
        input_->keyDown(key);
        // The key is recorded as input first; the quit request is then picked up by finished().
        if (key == "Escape") world_.quit();
    }
    void keyUp(const std::string& key) override { input_->keyUp(key); }
    void mouseMove(eng::Vec2 p) override { input_->mouseMove(p); }
    void mouseButton(int button, bool down) override {
        down ? input_->mouseButtonDown(button) : input_->mouseButtonUp(button);
    }
    void screenResized(int width, int height) override { input_->setScreenSize(width, height); }
    // Keys let go while another window has the focus send no release here, so they would otherwise
    // stay held.
    void focusLost() override { input_->releaseAll(); }
    void paused(bool paused) override { world_.notifyPause(paused); }

private:
    World world_;
    // Points to the system added to world_, set in the constructor and not owned here, so it must
    // not be used beyond the world's life.
    eng::Input* input_ = nullptr;
    long frames_;
    long done_ = 0;
};

}  // namespace

// The host class is local to this source, so callers get it through the interface and own it.
std::unique_ptr<GameHost> makeShowcaseHost(int width, int height, long frames) {
    return std::make_unique<ShowcaseHost>(width, height, frames);
}

}  // namespace tolvane::app
