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

class PlayerController : public eng::ComponentOf<PlayerController> {
public:
    using Clip = std::shared_ptr<const eng::AudioClip>;

    bool m_dead = false;
    float m_Speed = 1.f;
    eng::Ref<eng::UiJoystick> m_joystick;
    eng::Ref<eng::Rigidbody> m_rb;
    Clip Clipbullet;
    Clip Clipstep;
    Clip ClipStreetSteps;
    Clip ClipDeath;
    Clip ClipDeathLoop;
    Clip ClipTakeItem;
    Clip ClipDamage;
    eng::Ref<eng::Object> HPFull;
    eng::Ref<eng::Object> HPHalf;
    eng::Ref<eng::Object> HPempty;
    eng::Ref<RoomController> m_roomController;
    eng::Ref<riddleController> riddleC;
    eng::Ref<eng::Animator> m_anim;
    eng::Ref<eng::AudioSource> m_audio;
    eng::Ref<DialogueUI> dialogueUI;
    eng::Ref<::Inventory> Inventory;
    eng::Ref<eng::Object> GunButtom;
    std::shared_ptr<std::vector<Items>> ActiveItems = std::make_shared<std::vector<Items>>();
    eng::Ref<eng::Object> bulletAnchor;
    eng::Ref<eng::Object> GunModel;
    eng::TemplatePtr bulletPrefab;
    eng::TemplatePtr boxPrefab;
    int PlayerCurrHP = 2;
    bool playerDeath = false;
    int PlayerMaxHP = 2;
    int PickUpDistance = 1;
    eng::Ref<eng::Object> DeathCountinueTxt;
    eng::Ref<eng::UiText> debugText;
    int moveDirektion = 0;
    bool playerMoving = false;
    bool MouseDown = false;
    bool tmp = false;
    bool GunCollected = false;
    int GunMaxBullets = 6;
    float bulletSpeed = 6.f;
    int GunCurrBullets = 0;
    bool shooting = false;
    float shootduration = 0.7f;
    float shootStartTime = 0.f;
    bool spawnedBullet = false;
    bool CarryingBox = false;
    eng::Vec3 newDir{0.f, 0.f, 1.f};
    eng::CoroutineHandle m_cRotatingCo;
    float tmpskelettStartTimer = 0.f;
    bool skeletHitting = false;
    eng::Ref<eng::Object> lastCollider;
    bool Healthpack = false;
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
    eng::SeededRandom stepVolumes_;
    // The objects whose pick-up is waiting out its animation, each with its
    // sequence: a second press on one of them is ignored, so that one
    // object is picked up once.
    std::vector<std::pair<eng::Ref<eng::Object>, eng::CoroutineHandle>> pickUpsWaiting_;
    void Hit(std::string_view by = {});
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
};
