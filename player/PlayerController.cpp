/*
 * Runs the detective: turns keys into walking, item use, talk and shots, takes hits on contact,
 * and begins the game's ending. Once past its early exits, update reads the keys, then sets the
 * body's velocity, closes a shot whose time is up, probes for a door and plays footsteps.
 * ButtonDown and ButtonUp keep the walk in moveDirektion and playerMoving, from which update makes
 * the velocity and RotateTo the turn. A shot is split in two: Fire pays for it and triggers the
 * animation, whose event calls ShootPhysicalBullet. Collisions lead through Hit to Death, and
 * GameOver lets only one ending begin.
 */
#include "player/PlayerController.h"

#include <cmath>
#include <iterator>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/controls.h"
#include "dialogue/DialogueUI.h"
#include "dialogue/riddleController.h"
#include "game/Game.h"
#include "game/GameData.h"
#include "game/RoomState.h"
#include "opponents/DogController.h"
#include "opponents/OpponentSupport.h"
#include "opponents/Patroll.h"
#include "player/HitFeel.h"
#include "player/Inventory.h"
#include "player/bulletScript.h"
#include "ui/EndId.h"
#include "ui/UIControllStript.h"
#include "world/Dekoset.h"
#include "world/Direction.h"
#include "world/RoomController.h"

namespace {

// Keys of each walking direction, as SDL names them.
struct DirectionKeys {
    Direction direction;
    const char* letter;
    const char* arrow;
};
// The order in which presses of one frame are handled, so the last one wins: with A and W pressed
// together, A sets MinusX first and W then replaces it with PlusZ.
constexpr DirectionKeys kPressOrder[] = {{Direction::MinusX, "A", "Left"},
                                         {Direction::PlusX, "D", "Right"},
                                         {Direction::PlusZ, "W", "Up"},
                                         {Direction::MinusZ, "S", "Down"}};
// Here the first match wins, because ButtonUp returns at the first key it finds held: when A is
// let go with both W and D down, he walks on towards PlusZ.
constexpr DirectionKeys kHeldPriority[] = {{Direction::MinusX, "A", "Left"},
                                           {Direction::PlusZ, "W", "Up"},
                                           {Direction::PlusX, "D", "Right"},
                                           {Direction::MinusZ, "S", "Down"}};

// The axis of a walking code; zero for any other number.
eng::Vec3 axisOf(int walkCode) {
    const auto d = Direction::fromWalk(walkCode);
    return d ? d->axis() : eng::Vec3(0.f);
}

}  // namespace

eng::Object* PlayerController::FindPlayerObject(eng::World& world) {
    eng::Object* found = nullptr;
    // Tag and name must both match. The search does not stop at a match, so the last of several is
    // returned, and null when there is none.
    for (eng::Object* o : world.findObjectsWithTag("Player"))
        if (o->name() == "Player") found = o;
    return found;
}

void PlayerController::awake() {
    dialogueUI = world().findObjectOfType<DialogueUI>();
    m_joystick = world().findObjectOfType<eng::UiJoystick>();
    m_roomController = world().findObjectOfType<RoomController>();
    m_audio = object().getComponent<eng::AudioSource>();
    m_anim = object().getComponent<eng::Animator>();
    riddleC = object().getComponent<riddleController>();
    m_rb = object().getComponent<eng::Rigidbody>();
    newDir = object().forward();
    m_cRotatingCo = {};
    // Footsteps draw from their own stream: how many steps play depends on
    // the sound device's clock in a window, and must not shift the draws
    // the rest of the game makes.
    stepVolumes_.seed(world().random().nextU32());
    // The shot's animation launches its bullet, once a shot.
    if (m_anim)
        m_anim->bindEvent("ShootPhysicalBullet", [this] {
            // Both flags are cleared by update when the shot is over, so an event that comes late,
            // or a second time in one shot, launches nothing.
            if (shooting && !spawnedBullet) ShootPhysicalBullet();
        });
}

bool PlayerController::DialogueActive() const { return dialogueUI && dialogueUI->DialogueActive; }

// Shared by update and KeyActionChoice, so that the key and its prompt follow one rule. A talk
// closes the key only while its panel is really visible; an open choice or the end screen closes
// it in any case.
bool PlayerController::ActionKeyOpen(const UIControllStript* hud) const {
    const bool choiceOpen = dialogueUI && dialogueUI->decisionActive;
    const bool panelShown = dialogueUI && dialogueUI->BGPanel && dialogueUI->BGPanel->activeInHierarchy();
    const bool endShown = hud && hud->EndScreen && hud->EndScreen->activeInHierarchy();
    return !choiceOpen && (!DialogueActive() || !panelShown) && !endShown;
}

// The way a press of the key takes through update(), without pressing it.
ActionTarget PlayerController::KeyActionChoice() const {
    // A paused game takes no key: the pause panel stands over it.
    if (m_dead || !isActiveAndEnabled() || world().paused() || !world().system<eng::Input>()) return {};
    // update fills hud_ only when it first runs, and this const method cannot store it, so until
    // then the HUD is searched for on each call.
    const UIControllStript* hud = hud_ ? hud_.get() : world().findObjectOfType<UIControllStript>();
    if (hud && hud->HoldsKeys()) return {};
    // With the inventory open the key merely closes the panel, so there is no action to name.
    if (!ActionKeyOpen(hud) || (Inventory && Inventory->InvActive)) return {};
    return ActionChoice();
}

void PlayerController::update() {
    // This exit also skips the velocity written further down, so whoever sets m_dead while the
    // body moves must stop it, as BeginEnding does.
    if (m_dead) {
        if (m_anim) m_anim->setBool("moving", false);
        return;
    }
    const eng::Input* input = world().system<eng::Input>();
    if (!input) return;
    // Looked up once found; a scene without a HUD keeps looking.
    if (!hud_) hud_ = world().findObjectOfType<UIControllStript>();
    UIControllStript* hud = hud_.get();
    // The story and the tutorial take the keys; Escape still goes home.
    if (hud && hud->HoldsKeys()) {
        if (input->getKeyDown("Escape")) hud->HomeScene();
        return;
    }

    // ButtonDown refuses while this is false and a key release below clears it, so every frame
    // that reads keys starts with it set.
    MouseDown = true;
    for (const DirectionKeys& k : kPressOrder) {
        if (input->getKeyDown(k.letter) || input->getKeyDown(k.arrow)) {
            MouseDown = true;
            walkingByKeys_ = true;
            ButtonDown(k.direction.walk());
            // A walking key also clears what lies over the game, even when ButtonDown refused the
            // walk. The open inventory goes first; the notice is hidden only when no inventory was
            // open.
            if (Inventory && Inventory->InvActive)
                Inventory->ToggleInv();
            else if (dialogueUI && dialogueUI->NotUsableDisplay && dialogueUI->NotUsableDisplay->activeSelf())
                dialogueUI->NotPossibleHide();
        }
        if (input->getKeyUp(k.letter) || input->getKeyUp(k.arrow)) {
            MouseDown = false;
            ButtonUp(k.direction.walk());
        }
    }

    // While the choices are shown the number keys answer, and none of them
    // reaches the inventory: "1" must not open the safe in the middle of a talk.
    static const char* const kItemKeys[] = {"1", "2", "3", "4", "5", "6", "7"};
    static_assert(std::size(kItemKeys) == ::Inventory::kSlots, "a number key for every slot");
    // Read once before the loop: if key 1 answers and that closes the choices, a 5 pressed in the
    // same frame still counts as pressed during the talk and cannot reach the inventory.
    const bool choosing = dialogueUI && dialogueUI->decisionActive;
    for (int k = 1; k <= ::Inventory::kSlots; ++k) {
        if (!input->getKeyDown(kItemKeys[k - 1])) continue;
        // Keys 1 to 4 become answers 0 to 3; keys 5 to 7 do nothing while choices are shown.
        if (!choosing)
            ItemKeyDown(k);
        else if (k <= 4 && dialogueUI->decisionActive)
            dialogueUI->SelectedChoice(k - 1);  // one answer a frame: the first key
    }

    if (input->getKeyDown("I") && !DialogueActive() && Inventory) Inventory->ToggleInv();

    if (input->getKeyDown("F") || input->getKeyDown("Return")) {
        if (ActionKeyOpen(hud)) {
            if (Inventory && Inventory->InvActive)
                Inventory->ToggleInv();
            else
                Action();
        }
    }

    if (input->getKeyDown("Space")) {
        spaceDownAt_ = world().time().time;
        // Only a press made during a talk with no choice open can grow into a hold that skips. It
        // is noted before the press itself moves the talk on.
        spaceSkips_ = DialogueActive() && !dialogueUI->decisionActive;
        if (DialogueActive()) {
            if (!dialogueUI->decisionActive) dialogueUI->DisplayNextSentence();
        } else {
            // A notice uses up the press: the first Space hides it, and only the next one can
            // fire.
            eng::Object* notice = dialogueUI ? dialogueUI->NotUsableDisplay.get() : nullptr;
            if (notice && notice->activeSelf()) {
                notice->setActive(false);
            } else {
                Fire();
                // The two toggles inside Fire leave the panel as it was, so this one closes it,
                // also when Fire refused the shot.
                if (Inventory && Inventory->InvActive) Inventory->ToggleInv();
            }
        }
    }

    // Letting go or the end of the talk disarms the hold. spaceDownAt_ stays at the press, so once
    // kHoldToSkip has passed, each further frame calls SkipHeardLine again for as long as it
    // returns true.
    if (!input->getKey("Space") || !DialogueActive()) {
        spaceSkips_ = false;
    } else if (spaceSkips_ && !input->getKeyDown("Space") &&
               world().time().time - spaceDownAt_ >= DialogueUI::kHoldToSkip) {
        spaceSkips_ = dialogueUI->SkipHeardLine();
    }

    if (input->getKeyDown("Escape") && hud) hud->HomeScene();

    // Velocity from the physics step, not the frame time.
    if (m_rb) {
        // The step is a factor of the speed: at a step of 0.02 s, 10 * 0.02 * m_Speed gives 0.2 *
        // m_Speed units per second. Changing the physics rate therefore changes the walking pace.
        // The zero written while he stands ends the walk's last velocity.
        const float step = world().time().fixedDeltaTime;
        const eng::Vec3 v = playerMoving ? axisOf(moveDirektion) * (10.f * step * m_Speed) : eng::Vec3(0.f);
        m_rb->setVelocity(v);
    }

    // The shot's timetable hangs on shootduration. With 1 s and a shot at 10.0, the animation's
    // event comes at about 10.5 if the animator was set up with the same length, ButtonDown
    // accepts a walk again from 11.5, and at 12.0 the gun disappears and the next shot is
    // possible.
    if (shooting && world().time().time >= shootStartTime + 2.0 * shootduration) {
        shooting = false;
        spawnedBullet = false;
        if (GunModel) GunModel->setActive(false);
    }

    // Door check, walking or not; only the first collider hit counts.
    if (auto* physics = world().system<eng::PhysicsWorld>()) {
        // Raised half a unit from the pivot at his feet, so that the ray does not run along the
        // floor. It follows his facing, so turning towards a door within 0.6 units is enough to
        // ask for the room change.
        const eng::Vec3 origin = object().position() + eng::Vec3(0.f, 0.5f, 0.f);
        if (auto hit = physics->raycast(origin, object().forward(), 0.6f)) {
            const auto door = hit->object ? Direction::fromDoorTag(hit->object->tag()) : std::nullopt;
            if (door && m_roomController) m_roomController->ChangeRoom(door->door());
        }
    }

    // The silent source sets the pace: a step starts only after the last clip has ended. Shot and
    // damage sounds use the same source, so steps wait for them as well.
    if (playerMoving && m_audio && !m_audio->isPlaying() && !shooting) {
        const bool street = m_roomController && m_roomController->activeRoom &&
                            m_roomController->activeRoom->compareTag(RoomTag::Street);
        if (street) {
            m_audio->setClip(ClipStreetSteps);
            m_audio->pitch = 1.05f;
            m_audio->volume = stepVolumes_.rangeInclusive(0.03f, 0.08f);
        } else {
            m_audio->setClip(Clipstep);
            m_audio->pitch = 0.82f;
            m_audio->volume = stepVolumes_.rangeInclusive(0.25f, 0.35f);
        }
        m_audio->play();
    }
}

// Marks the walk as one that no key holds, so that CatchUpWalkingKeys will not end it for want of
// a pressed key.
void PlayerController::KeyDownMovement(int _buttonID) {
    MouseDown = true;
    walkingByKeys_ = false;
    ButtonDown(_buttonID);
}

void PlayerController::ButtonDown(int _buttonID) {
    if (playerDeath || m_dead || DialogueActive()) return;
    if (shooting && world().time().time < shootStartTime + 1.5 * shootduration) return;
    if (!MouseDown) return;
    playerMoving = true;
    // Asking again for the present direction leaves a turn under way alone instead of starting it
    // over.
    if (_buttonID != moveDirektion) {
        // Two turns running at once would both write the rotation every frame.
        if (m_cRotatingCo) stopCoroutine(m_cRotatingCo);
        // Must come before StartRotating, which takes the turn's target from it.
        moveDirektion = _buttonID;
        m_cRotatingCo = StartRotating();
    }
    moveDirektion = _buttonID;
    if (m_anim) m_anim->setBool("moving", true);
}

void PlayerController::ButtonUp(int _buttonID) {
    // Only the direction being walked matters. With W held and D pressed later he walks PlusX:
    // letting go of W changes nothing, while letting go of D finds W still held and walks PlusZ.
    // Likewise, releasing A with Left still down keeps him going.
    if (_buttonID != moveDirektion) return;
    if (const eng::Input* input = world().system<eng::Input>()) {
        for (const DirectionKeys& k : kHeldPriority) {
            if (input->getKey(k.letter) || input->getKey(k.arrow)) {
                MouseDown = true;
                walkingByKeys_ = true;
                ButtonDown(k.direction.walk());
                return;
            }
        }
    }
    playerMoving = false;
    if (m_anim) m_anim->setBool("moving", false);
}

// Makes up for a key-up that update did not get to see, by comparing the walk with the keys held
// now. When neither key of the walked direction is down, ButtonUp goes over to another held key or
// stops him.
void PlayerController::CatchUpWalkingKeys() {
    const eng::Input* input = world().system<eng::Input>();
    // A walking button still held says so itself when let go, paused or not.
    if (!input || !playerMoving || !walkingByKeys_) return;
    for (const DirectionKeys& k : kPressOrder) {
        if (k.direction.walk() != moveDirektion) continue;
        if (input->getKey(k.letter) || input->getKey(k.arrow)) return;
        MouseDown = false;
        ButtonUp(moveDirektion);
        return;
    }
}

eng::CoroutineHandle PlayerController::StartRotating() {
    return startCoroutine(RotateTo(moveDirektion));
}

eng::Task PlayerController::RotateTo(int direction) {
    const eng::Quat from = object().rotation();
    const auto way = Direction::fromWalk(direction);
    // A code that is no direction turns him to the identity rotation.
    const eng::Quat target = way ? eng::lookRotation(way->axis()) : eng::identityRotation();
    float p = 0.f;
    while (p < 1.f) {
        object().setRotation(eng::nlerp(from, target, p));
        // A turn takes a seventh of a second whatever its angle. At 60 frames a second p grows by
        // about 0.117, so the loop runs nine times, the last with p near 0.93.
        p += 7.f * world().time().deltaTime;
        co_await eng::EndOfFrame();
    }
    // The loop ends before p = 1 is ever applied, so the exact target is set here.
    object().setRotation(target);
    // The loop waits at least one frame, so ButtonDown has stored the handle before it is emptied
    // here. An empty handle tells ButtonDown that there is no turn to stop.
    m_cRotatingCo = {};
}

void PlayerController::UpdateUI() {
    // A health outside 0 to 2 leaves the icons as they were.
    if (PlayerCurrHP >= 0 && PlayerCurrHP <= 2) ShowHealthIcon(PlayerCurrHP);
    if (GunButtom) {
        if (GunCurrBullets <= 0) {
            GunButtom->setActive(false);
        } else {
            GunButtom->setActive(true);
            SetChildLabel(*GunButtom, std::to_string(GunCurrBullets));
        }
    }
    UpdateInventoryIcons();
}

void PlayerController::ShowHealthIcon(int hp) {
    if (HPFull) HPFull->setActive(hp == 2);
    if (HPHalf) HPHalf->setActive(hp == 1);
    if (HPempty) HPempty->setActive(hp == 0);
}

void PlayerController::SetChildLabel(eng::Object& o, const std::string& text) {
    // Writes only the first child that has a text; without one nothing happens.
    for (eng::Object* child : o.children())
        if (auto* label = child->getComponent<eng::UiText>()) {
            label->text = text;
            return;
        }
}

void PlayerController::SaveState(GameData& data) const {
    data.HP = PlayerCurrHP;
    data.currBullets = GunCurrBullets;
    data.box = CarryingBox;
    // Hands over the shared list, not a copy, so a later change to the items shows in this record
    // too.
    data.inventory = ActiveItems;
    data.playerPos = object().position();
}

void PlayerController::LoadState(const GameData& data) {
    PlayerCurrHP = data.HP;
    GunCurrBullets = data.currBullets;
    // A record without a list gives him a new empty one, so that ActiveItems points to a list
    // after every load.
    ActiveItems = data.inventory ? data.inventory : std::make_shared<std::vector<Items>>();
    // The list is what the player holds: a record's box flag may disagree
    // with it (a death save keeps the live list but an older flag).
    CarryingBox = HasItem(Items::Box);
    object().setPosition(data.playerPos);
}

// --- combat -----------------------------------------------------------------

void PlayerController::AddCombatStates(eng::Animator& anim, float shootduration) {
    // The event's name must match the one bound in awake, or no bullet leaves. A shootduration of
    // 0.8 puts it at 0.4 s.
    anim.addState("Shoot", shootduration).event(0.5f * shootduration, "ShootPhysicalBullet");
    anim.addState("Dead", 1.f);
    anim.addTransition(eng::AnimTransition::onTrigger("", "Shoot", "shooting"));
    // Idle is not added here, so the caller has to supply that state.
    anim.addTransition(eng::AnimTransition::atEnd("Shoot", "Idle"));
    anim.addTransition(eng::AnimTransition::onTrigger("", "Dead", "GameOver"));
}

void PlayerController::Fire() {
    // The gun button reaches here past the keys: no shot once an ending began.
    if (GameOver || DialogueActive() || shooting || GunCurrBullets < 1) return;
    if (m_anim) m_anim->setBool("moving", false);
    // ButtonDown runs on a press, not on a held key, so a key held through the shot does not by
    // itself set him walking again.
    playerMoving = false;
    shootStartTime = static_cast<float>(world().time().time);
    shooting = true;
    if (m_anim) m_anim->setTrigger("shooting");
    --GunCurrBullets;
    if (GunModel) GunModel->setActive(true);
    // The last bullet takes the gun with it: the count goes from 1 to 0, this flag clears, and
    // UpdateUI hides the button.
    if (GunCurrBullets < 1) GunCollected = false;
    if (auto* t = eng::traceOf(world())) t->emit("fire", {{"bullets", GunCurrBullets}});
    UpdateUI();
    if (Inventory) {
        // Toggled twice to redraw the panel with the new state while leaving it open or closed as
        // it was.
        Inventory->ToggleInv();
        Inventory->ToggleInv();
    }
}

void PlayerController::ShootPhysicalBullet() {
    if (m_audio) {
        m_audio->setClip(Clipbullet);
        m_audio->play();
    }
    if (bulletPrefab && bulletAnchor)
        bulletScript::Launch(world(), *bulletPrefab, bulletAnchor->position(), object().rotation(),
                             bulletAnchor->forward() * bulletSpeed, object());
    // Set even when the template or the muzzle is missing, so that the shot counts as done either
    // way.
    spawnedBullet = true;
    // A trigger left standing could start the animation a second time.
    if (m_anim) m_anim->resetTrigger("shooting");
}

void PlayerController::onCollisionEnter(eng::Object& other) {
    // Meeting the same object again counts for nothing until something else has been touched, so
    // several contacts with one opponent cost one health.
    if (lastCollider.get() == &other) return;
    lastCollider = &other;
    if (other.compareTag("bullet")) {
        world().destroy(other);
        const auto* flight = other.getComponent<bulletScript>();
        Hit("bullet", flight ? &flight->launchedFrom : nullptr);
    } else if (other.compareTag("Dog")) {
        // The dog is switched off where the ball below is destroyed; both are reported to the game
        // as gone, by name.
        other.setActive(false);
        if (auto* game = world().findObjectOfType<Game>()) game->NPCGone(Gone::Opponent, other.name());
        TraceOpponentRemoved(world(), other);
        Hit("Dog");
    } else if (other.compareTag("Ball")) {
        world().destroy(other);
        if (auto* game = world().findObjectOfType<Game>()) game->NPCGone(Gone::Opponent, other.name());
        TraceOpponentRemoved(world(), other);
        Hit("Ball");
    } else if (other.compareTag("Skellet")) {
        skeletHitting = true;
        tmpskelettStartTimer = static_cast<float>(world().time().time);
        Hit("Skellet");
    }
}

void PlayerController::onCollisionStay(eng::Object& other) {
    if (!other.compareTag("Skellet")) return;
    const float now = static_cast<float>(world().time().time);
    // Lasting contact hurts every 2 s: touched at 5.0 with full health, he drops to 1 at once and
    // dies at about 7.0. When lastCollider swallowed the enter, the old timer still counts, so a
    // return after more than 2 s hurts immediately.
    if (now >= tmpskelettStartTimer + 2.f) {
        Hit("Skellet");
        tmpskelettStartTimer = now;
    }
}

void PlayerController::Hit(std::string_view by, const eng::Vec3* from) {
    // One ending per game: a hit after it began, or a second deadly one in
    // the same physics step, counts for nothing.
    if (GameOver) return;
    --PlayerCurrHP;
    if (debugText) debugText->text = std::to_string(PlayerCurrHP);
    if (auto* t = eng::traceOf(world())) {
        eng::Trace::Members hit{{"by", by}};
        if (from) hit["from"] = eng::Trace::point(*from);
        t->emit("hit", hit);
        t->emit("hp", {{"hp", PlayerCurrHP}});
    }
    if (!hitFeel_) hitFeel_ = world().findObjectOfType<HitFeel>();
    // The health is already lowered, so one is added back to give the value before the hit.
    if (hitFeel_) hitFeel_->Felt(PlayerCurrHP + 1, PlayerCurrHP);
    if (PlayerCurrHP == 1) ShowHealthIcon(1);
    // The damage sound is for a hit he survives; a deadly one leaves the source to Death, which
    // sets its own clip.
    if (PlayerCurrHP > 0) {
        if (m_audio) {
            m_audio->setClip(ClipDamage);
            m_audio->play();
        }
        return;
    }
    ShowHealthIcon(0);
    Death();
}

void PlayerController::Death() {
    if (GameOver) return;
    // Set before anything else, so that from here on Hit and BeginEnding turn away.
    GameOver = true;
    playerDeath = true;
    if (auto* game = world().findObjectOfType<Game>()) game->SaveOnDeath();
    if (m_audio) m_audio->setClip(ClipDeath);
    setEnabled(false);
    if (auto* capsule = object().getComponent<eng::CapsuleCollider>()) capsule->setEnabled(false);
    // With the capsule off nothing holds the body up, so gravity is switched off and every axis
    // frozen, or it would fall through the floor.
    if (m_rb) {
        m_rb->useGravity = false;
        m_rb->constraints = eng::FreezeAll;
    }
    if (debugText) debugText->text = "death";
    if (m_audio) m_audio->play();
    startCoroutine(PlayDeathLoop(EndId::Killed));
    if (m_anim) m_anim->setTrigger("GameOver");
    if (auto* t = eng::traceOf(world())) t->emit("death");
    // An object with the tag but without the component, such as a PatrollingEnemy, is passed over.
    for (eng::Object* enemy : world().findObjectsWithTag("Enemy"))
        if (auto* guard = enemy->getComponent<Patroll>()) guard->stop = true;
    for (eng::Object* dog : world().findObjectsWithTag("Dog"))
        if (auto* d = dog->getComponent<DogController>()) d->Stop = true;
    for (eng::Object* ball : world().findObjectsWithTag("Ball"))
        if (auto* b = ball->getComponent<BouncingDog>()) b->Stop = true;
}

// Claims the ending for its caller: true for the first, false when a death or another ending has
// already begun. Unlike Death it sets m_dead at once and leaves the component enabled, so update
// keeps running but only holds the walk animation off.
bool PlayerController::BeginEnding() {
    if (GameOver) return false;
    GameOver = true;
    m_dead = true;
    playerMoving = false;
    if (m_anim) m_anim->setBool("moving", false);
    if (m_rb) m_rb->setVelocity(eng::Vec3(0.f));
    return true;
}

eng::Task PlayerController::PlayDeathLoop(int _DeathID) {
    GameOver = true;
    // Time for the death to be seen before the end screen. After Killed the screen comes at 6 s
    // and the continue text at 10 s; after WitnessShot they come at 1.5 s and 5.5 s.
    co_await eng::WaitSeconds(_DeathID == EndId::WitnessShot ? 1.5 : 6.0);
    m_dead = true;
    if (m_audio) {
        m_audio->setClip(ClipDeathLoop);
        m_audio->loop = true;
    }
    if (auto* ui = world().findObjectOfType<UIControllStript>()) ui->GameOverScreen(_DeathID);
    co_await eng::WaitSeconds(4.0);
    if (DeathCountinueTxt) DeathCountinueTxt->setActive(true);
}
