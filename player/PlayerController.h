#pragma once
// The detective: input, walking, turning and door detection; the gun, hits,
// death and the end sequence. The fields of pick-ups and the inventory are
// declared here as well.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/template.h"
#include "game/Items.h"
#include "player/ActionTarget.h"

namespace eng {
class Rigidbody;
class Animator;
class AudioSource;
class AudioClip;
class UiJoystick;
class UiText;
}  // namespace eng
struct GameData;
class RoomController;
class riddleController;
class DialogueUI;
class UIControllStript;
class Inventory;
class HitFeel;

class PlayerController : public eng::ComponentOf<PlayerController> {
public:
    using Clip = std::shared_ptr<const eng::AudioClip>;

    bool m_dead = false;    // frozen by an end sequence: the frame only stops the walking animation
    float m_Speed = 1.f;    // walking speed factor
    eng::Ref<eng::UiJoystick> m_joystick;  // the scene's joystick, looked up at creation; never read
    eng::Ref<eng::Rigidbody> m_rb;         // on this object; walking sets its velocity
    Clip Clipbullet;       // the shot
    Clip Clipstep;         // a footstep indoors
    Clip ClipStreetSteps;  // a footstep in a street room
    Clip ClipDeath;
    Clip ClipDeathLoop;    // loops under the end screen
    Clip ClipTakeItem;     // a pick-up
    Clip ClipDamage;       // a hit he survives
    eng::Ref<eng::Object> HPFull;   // the three health icons, exactly one shown
    eng::Ref<eng::Object> HPHalf;
    eng::Ref<eng::Object> HPempty;
    eng::Ref<RoomController> m_roomController;  // found at creation; the door check calls it
    eng::Ref<riddleController> riddleC;         // on this object: the riddle flags and finds
    eng::Ref<eng::Animator> m_anim;             // on this object
    eng::Ref<eng::AudioSource> m_audio;  // on this object; steps, shots, hits, pick-ups and death share it
    eng::Ref<DialogueUI> dialogueUI;     // the dialogue panel, found at creation
    eng::Ref<::Inventory> Inventory;     // the inventory panel
    eng::Ref<eng::Object> GunButtom;     // the HUD's gun button; its label counts the bullets left
    // What he carries; the position in the list is the inventory slot. Saves
    // share this very list (Game.h).
    std::shared_ptr<std::vector<Items>> ActiveItems = std::make_shared<std::vector<Items>>();
    eng::Ref<eng::Object> bulletAnchor;  // the muzzle in front of him, also where a dropped box lands
    eng::Ref<eng::Object> GunModel;      // shown only while a shot plays
    eng::TemplatePtr bulletPrefab;       // his bullet
    eng::TemplatePtr boxPrefab;          // the box put down when he drops it
    int PlayerCurrHP = 2;        // 2 full, 1 half, 0 dead
    bool playerDeath = false;    // set at death: walking presses are ignored
    int PlayerMaxHP = 2;         // a save with more health than this is damaged
    int PickUpDistance = 1;      // never read: the pick-up reach is fixed
    eng::Ref<eng::Object> DeathCountinueTxt;  // the end screen's way back, shown 4 s after the screen
    eng::Ref<eng::UiText> debugText;          // diagnostic: the health after each hit, "death" at death
    int moveDirektion = 0;       // walking code 1-4 of the last move (Direction::walk); 0 before the first
    bool playerMoving = false;   // walking
    bool MouseDown = false;      // a walking press counts only while set
    bool tmp = false;            // never read
    bool GunCollected = false;   // holds a gun with bullets left
    int GunMaxBullets = 6;       // a full gun; a save with more bullets is damaged
    float bulletSpeed = 6.f;     // launch speed of his bullet, units per second
    int GunCurrBullets = 0;      // bullets left
    bool shooting = false;       // a shot is playing
    float shootduration = 0.7f;  // seconds; a shot holds him for 1.5 of it and ends after 2
    float shootStartTime = 0.f;  // game time the shot began
    bool spawnedBullet = false;  // the shot's bullet has left
    bool CarryingBox = false;    // the box is in his items
    eng::Vec3 newDir{0.f, 0.f, 1.f};  // his facing at creation; never read afterwards
    eng::CoroutineHandle m_cRotatingCo;  // the turn under way, or none
    float tmpskelettStartTimer = 0.f;    // game time of the last skeleton bouncer's hit: one each 2 s of contact
    bool skeletHitting = false;          // a skeleton bouncer's contact began; never read
    eng::Ref<eng::Object> lastCollider;  // the last contact handled: the same partner twice in a row counts once
    bool Healthpack = false;             // a health pack is in his items
    // An ending has begun (death, a key witness shot, the case closed): no
    // further shot, hit, death, ending or pause and quit save. Whoever closes
    // the case sets it.
    bool GameOver = false;

    // Among the objects tagged "Player", the last one named "Player": how
    // the cast and the guards find the detective.
    static eng::Object* FindPlayerObject(eng::World& world);

    void awake() override;
    void update() override;

    void onCollisionEnter(eng::Object& other) override;
    void onCollisionStay(eng::Object& other) override;

    void ButtonDown(int _buttonID);
    void ButtonUp(int _buttonID);
    void KeyDownMovement(int _buttonID);
    // After a pause, in which his hooks stood still: the walking key let go
    // meanwhile is released now, so that he stops or walks on in another
    // held direction as that release would have had him.
    void CatchUpWalkingKeys();

    // Combat: a shot, its bullet (launched by the shooting animation's timed
    // event) and the end sequence of end id 1, 2 or 3.
    void Fire();
    void ShootPhysicalBullet();
    eng::Task PlayDeathLoop(int _DeathID);
    // Claims the game's one ending for someone else's cause (a key witness
    // shot): from now on the detective stands still, takes no input and
    // cannot be hurt. The caller then runs PlayDeathLoop on this component,
    // which outlives any room. False, with nothing done, once an ending has begun.
    bool BeginEnding();
    // Only the flag of BeginEnding: the end screen sets it for every ending,
    // the closed case's among them, which reaches the screen first.
    void MarkEndingBegun() { GameOver = true; }
    // The animator states of a shot and of death: the trigger "shooting"
    // plays a shot of `shootduration` whose timed event at half of it
    // launches the bullet; the trigger "GameOver" plays the fall.
    static void AddCombatStates(eng::Animator& anim, float shootduration);

    // Items: the action key, the item uses and the pick-ups.
    void Action();
    // What Action() would do now: the item the 1.0-unit ray ahead meets
    // (none while its pick-up is waiting out its animation), else the
    // riddle's choice of talk. Action() acts on exactly this.
    ActionTarget ActionChoice() const;
    // What a press of F or Return would act on now: ActionChoice() behind the
    // gates of the key (an open inventory, which the key closes, the story,
    // a talk, the end screen); none where the key would act on nothing.
    ActionTarget KeyActionChoice() const;
    void UseHealthPack();
    void DropBox();
    void PickUpHp();
    void PickUpGun();
    void PickUpBox();
    // Redraws the health icons, the gun button and the inventory icons.
    void UpdateUI();

    // The item list, changed only through these so that every change is traced.
    bool HasItem(Items item) const;
    void AddItem(Items item);                // at the end
    bool RemoveItem(Items item);             // the first entry; false when there is none
    // The panel and the notice, when the scene has them.
    void ToggleInventory();
    void ShowNotPossible();

    // The player's part of a save record: health, bullets, the carried box,
    // the items and where it stands. The record gets the live item list
    // itself, and loading gives the record's list to the player.
    void SaveState(GameData& data) const;
    void LoadState(const GameData& data);

private:
    eng::Ref<UIControllStript> hud_;
    bool walkingByKeys_ = false;  // the walk came from the keys, not from an on-screen button
    eng::Ref<HitFeel> hitFeel_;  // looked up at the first hit; a scene without one feels nothing
    eng::SeededRandom stepVolumes_;
    // Space went down during a talk at this game time; held on, it
    // fast-forwards until a new line or a choice stops it.
    double spaceDownAt_ = 0.0;
    bool spaceSkips_ = false;
    // The objects whose pick-up is waiting out its animation, each with its
    // sequence: a second press on one of them is ignored, so that one
    // object is picked up once.
    std::vector<std::pair<eng::Ref<eng::Object>, eng::CoroutineHandle>> pickUpsWaiting_;
    // `from`: where the bullet that hit was launched, for the trace.
    void Hit(std::string_view by = {}, const eng::Vec3* from = nullptr);
    void Death();
    void ItemKeyDown(int _keyNumber);
    eng::Task PickUpSequence(eng::Ref<eng::Object> item);
    void UpdateInventoryIcons();
    // Shows the one health icon of `hp` (2 full, 1 half, 0 empty).
    void ShowHealthIcon(int hp);
    // Sets the first text label among the object's children (a count on a button or an icon).
    static void SetChildLabel(eng::Object& o, const std::string& text);
    void TraceItems() const;
    eng::CoroutineHandle StartRotating();
    eng::Task RotateTo(int direction);
    bool DialogueActive() const;
    // The key's gate past the story: no answer shown, no talk in its panel, no end screen.
    bool ActionKeyOpen(const UIControllStript* hud) const;
};
