/*
 * Assembles the playable scene object by object and registers it, with the menu scene, under the
 * names the world loads them by. registerScenes stores a callback; the game scene's objects are
 * made when the world runs it, not at registration. The build then goes in a fixed order: camera
 * and lights, room controller, player, then the buttons, HUD and room cue that point at those two.
 * The player and the controller refer to each other, so the controller is made first and gets its
 * player pointer near the end. The links are plain pointers and references into components, which
 * the world holds.
 */
#include "content/scene_tolvane.h"

#include <memory>

#include "content/bullet.h"
#include "content/hud.h"
#include "content/map_defaults.h"
#include "content/rooms.h"
#include "content/scene_menu.h"
#include "dialogue/riddleController.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/render.h"
#include "engine/io/folders.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/controls.h"
#include "events/ExternalServiceManager.h"
#include "game/Game.h"
#include "player/PlayerController.h"
#include "player/WalkAnimation.h"
#include "ui/GameSettings.h"
#include "ui/SeeThrough.h"
#include "ui/UIMain.h"
#include "world/Direction.h"
#include "world/RoomController.h"
#include "world/RoomCue.h"

namespace tolvane {
namespace {

// Creates a child of parent at a local position and gives it one mesh. The size goes to the
// renderer and not to the object, and the returned reference lets the caller move the mesh or keep
// the object.
eng::Object& part(eng::World& w, eng::Object& parent, const char* name, eng::Shape shape, eng::Vec3 size,
                  eng::Vec3 at, eng::Color color, const char* material) {
    eng::Object& o = w.createObject(name, &parent);
    o.setLocalPosition(at);
    auto& r = o.addComponent<eng::MeshRenderer>();
    r.shape = shape;
    r.size = size;
    r.color = color;
    r.material = material;
    return o;
}

// The detective: trench coat, fedora, a gun that shows only while firing.
void buildDetectiveModel(eng::World& w, eng::Object& player, PlayerController& pc) {
    const eng::Color coat{0.55f, 0.43f, 0.28f, 1.f}, trousers{0.16f, 0.14f, 0.13f, 1.f};
    const eng::Color skin{0.86f, 0.68f, 0.55f, 1.f}, hat{0.2f, 0.17f, 0.14f, 1.f};
    // Legs hang from the hip so that the walk cycle swings them there.
    auto& walk = player.addComponent<WalkAnimation>();
    // Side 0 is the left leg at x = -0.1 and side 1 the right at x = 0.1; the same number picks
    // the slot in Legs.
    for (int side = 0; side < 2; ++side) {
        eng::Object& leg = part(w, player, side == 0 ? "LegLeft" : "LegRight", eng::Shape::Capsule,
                                {0.14f, 0.62f, 0.14f}, {side == 0 ? -0.1f : 0.1f, 0.62f, 0.f}, trousers, "cloth");
        // Half the leg's length of 0.62: the object's origin stays at hip height while the mesh
        // reaches down to y = 0. Change the leg's length and this offset and the hip height must
        // follow.
        leg.getComponent<eng::MeshRenderer>()->offset = {0.f, -0.31f, 0.f};
        walk.Legs[static_cast<size_t>(side)] = &leg;
    }
    part(w, player, "Coat", eng::Shape::Cylinder, {0.46f, 0.78f, 0.36f}, {0.f, 0.86f, 0.f}, coat, "cloth");
    part(w, player, "Collar", eng::Shape::Cylinder, {0.5f, 0.1f, 0.4f}, {0.f, 1.24f, 0.f}, coat, "cloth");
    part(w, player, "Head", eng::Shape::Sphere, {0.26f, 0.28f, 0.26f}, {0.f, 1.42f, 0.02f}, skin, "skin");
    part(w, player, "HatBrim", eng::Shape::Cylinder, {0.46f, 0.03f, 0.46f}, {0.f, 1.55f, 0.f}, hat, "cloth");
    part(w, player, "HatCrown", eng::Shape::Cylinder, {0.28f, 0.16f, 0.28f}, {0.f, 1.63f, 0.f}, hat, "cloth");
    // The gun is 0.3 long and centred at z = 0.35, so it ends at z = 0.5; the anchor lies 0.05
    // beyond that, at the same height but on the body's middle line.
    eng::Object& anchor = w.createObject("BulletAnchor", &player);
    anchor.setLocalPosition({0.f, 0.95f, 0.55f});
    pc.bulletAnchor = &anchor;
    eng::Object& gun = part(w, player, "GunModel", eng::Shape::Box, {0.07f, 0.12f, 0.3f}, {0.22f, 0.95f, 0.35f},
                            {0.12f, 0.12f, 0.13f, 1.f}, "metal");
    gun.setActive(false);
    pc.GunModel = &gun;
}

// The four arrow buttons, bottom left: press walks, release stops.
void buildMovementButtons(eng::World& w, PlayerController& pc) {
    eng::Object& pad = w.createObject("MovementButtons");
    struct Arrow {
        const char* name;
        Direction direction;
        // A negative y moves up from the bottom edge. The buttons are 72 wide and stand 80 from
        // the pad's middle at (110, -110), so Up is at y = -190 and Down at y = -30.
        float x, y;
        const char* picture;
    };
    // Offsets from the bottom left corner, in reference pixels.
    const Arrow arrows[] = {{"Left", Direction::MinusX, 30, -110, "arrow_left"},
                            {"Right", Direction::PlusX, 190, -110, "arrow_right"},
                            {"Up", Direction::PlusZ, 110, -190, "arrow_up"},
                            {"Down", Direction::MinusZ, 110, -30, "arrow_down"}};
    for (const Arrow& a : arrows) {
        eng::Object& o = w.createObject(std::string("Button") + a.name, &pad);
        auto& b = o.addComponent<eng::UiButton>();
        b.rect = eng::UiRect{eng::Anchor::BottomLeft, {a.x, a.y}, {72.f, 72.f}};
        b.picture = a.picture;
        // The callbacks run long after this loop and its array are gone, so they copy the pointer
        // and the walk code instead of referring to them. Release passes the same code as press,
        // which tells the controller which direction has ended.
        PlayerController* target = &pc;
        const int code = a.direction.walk();
        b.onPress = [target, code] { target->KeyDownMovement(code); };
        b.onRelease = [target, code] { target->ButtonUp(code); };
    }
}

void buildGameScene(eng::World& w, const SceneSettings& settings, const RoomLists& rooms) {
    // May be null: the scene is then still built, with its sound clips left unset.
    auto* audio = w.system<eng::AudioSystem>();

    // Continuing is the menu's choice; without a menu it comes from the settings.
    if (settings.continueGame && !w.findObjectOfType<UIMain>()) {
        eng::Object& menu = w.createObject("UIMain");
        menu.addComponent<UIMain>().LoadGame = true;
        w.dontDestroyOnLoad(menu);
    }

    eng::Object& camera = w.createObject("Main Camera");
    camera.setPosition(kCameraPosition);
    // The rotation is worked out from the position, so the position must be set first. Here the
    // view direction is (0, -10.5, 9.1): down and forward.
    camera.setRotation(eng::lookRotation(kCameraTarget - camera.position()));
    // A warm dim fill and a dark sepia surround: the lamps make the pools,
    // the fill keeps the corners readable.
    auto& view = camera.addComponent<eng::Camera>();
    view.ambient = {0.525f, 0.42f, 0.336f, 1.f};
    view.background = {0.13f, 0.104f, 0.091f, 1.f};
    camera.addComponent<SeeThrough>();
    eng::Object& moon = w.createObject("Moonlight");
    moon.setRotation(eng::lookRotation({0.35f, -1.f, 0.45f}));
    auto& moonLight = moon.addComponent<eng::Light>();
    moonLight.kind = eng::LightKind::Directional;
    moonLight.color = {0.45f, 0.5f, 0.65f, 1.f};
    moonLight.intensity = 0.25f;

    // The progress hook outlives the scene; the copy a later load makes leaves again.
    w.createObject("ExternalServiceManager").addComponent<ExternalServiceManager>();

    // The controller comes first: the player looks it up when it is created.
    eng::Object& controller = w.createObject("GameController");
    auto& rc = controller.addComponent<RoomController>();
    assignRoomLists(rc, rooms);
    rc.RNGSeed = settings.seed;
    // Column first, then row. The inner braced vector matters: passing the two numbers straight to
    // make_shared would create kStartColumn elements, each equal to kStartRow.
    rc.currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{kStartColumn, kStartRow});
    auto& ambience = controller.addComponent<eng::AudioSource>();
    if (audio) ambience.setClip(audio->clip("street_ambience"));
    ambience.loop = true;
    // The player's setting scales a fixed base level, read once as the scene is built.
    ambience.volume = kAmbienceBaseVolume * AmbienceVolume();
    controller.addComponent<Game>();

    eng::Object& player = addDetectiveBody(w);
    auto& anim = player.addComponent<eng::Animator>();
    anim.addState("Idle", 1.f, true);
    anim.addState("Walk", 0.8f, true);
    // The two transitions mirror each other on one flag, so "moving" alone decides between
    // standing and walking.
    anim.addTransition(eng::AnimTransition::onBool("Idle", "Walk", "moving", true));
    anim.addTransition(eng::AnimTransition::onBool("Walk", "Idle", "moving", false));
    player.addComponent<eng::AudioSource>();
    player.addComponent<riddleController>();
    auto& pc = player.addComponent<PlayerController>();
    pc.m_Speed = 12.f;
    // Uses the shoot duration the component holds at this point; a different value has to be set
    // before this call.
    PlayerController::AddCombatStates(anim, pc.shootduration);
    pc.bulletSpeed = 12.f;
    // The template is built from bulletSpeed, so the speed is assigned first and both hold the
    // same 12.
    pc.bulletPrefab = makeBulletTemplate(pc.bulletSpeed);
    if (audio) {
        pc.Clipstep = audio->clip("step_indoor");
        pc.ClipStreetSteps = audio->clip("step_street");
        pc.Clipbullet = audio->clip("shot");
        pc.ClipDeath = audio->clip("death");
        pc.ClipDeathLoop = audio->clip("death_loop");
        pc.ClipTakeItem = audio->clip("pickup");
        pc.ClipDamage = audio->clip("hit");
    }
    buildDetectiveModel(w, player, pc);
    // Copies what the controller holds now, so this has to stay after assignRoomLists.
    pc.boxPrefab = rc.BoxPrefab;
    // Closes the loop between the two: the player did not exist yet when the controller was made.
    rc.player = &player;

    buildMovementButtons(w, pc);
    buildHud(w, pc);

    eng::Object& cue = w.createObject("RoomCue");
    auto& roomCue = cue.addComponent<RoomCue>();
    roomCue.m_roomController = &rc;
    // The cue has a source of its own, apart from the controller's, which is taken up by the
    // looping ambience.
    roomCue.m_audio = &cue.addComponent<eng::AudioSource>();
    if (audio) roomCue.ClipSting = audio->clip("sting_room");
}

}  // namespace

eng::Object& addDetectiveBody(eng::World& w) {
    eng::Object& player = w.createObject("Player");
    player.setTag("Player");
    // The line gunmen's rays meet this layer only.
    player.setLayer(eng::Layers::add("Player"));
    player.setPosition({0.f, 0.022f, 0.f});
    // Collisions cannot tip or spin the body.
    player.addComponent<eng::Rigidbody>().constraints = eng::FreezeRotation;
    auto& capsule = player.addComponent<eng::CapsuleCollider>();
    capsule.radius = 0.28f;
    capsule.height = 1.6f;
    // The centre is at half the height, so the capsule runs from y = 0 to 1.6 and the object's
    // origin is at the feet.
    capsule.center = {0.f, 0.8f, 0.f};
    return player;
}

void registerScenes(eng::World& world, const SceneSettings& settings, std::shared_ptr<RoomListCache> rooms) {
    // Registered before the game scene: no index is passed here, and the header promises menu 0
    // and game 1.
    world.registerScene(kMenuScene, buildMenuScene);
    // The sets are read when the game scene is first built, and once per run.
    if (!rooms) rooms = std::make_shared<RoomListCache>();
    // The callback owns a copy of the settings and a share of the cache, so both stay valid after
    // this function returns. Each rebuild of the scene starts from the same seed and continue
    // flag.
    world.registerScene(kGameScene,
                        [settings, rooms](eng::World& w) { buildGameScene(w, settings, rooms->lists()); });
}

}  // namespace tolvane
