#pragma once
// The detective: input, walking, turning and door detection. The fields of
// shooting, health, pick-ups and the inventory are declared here as well.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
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
class Inventory;

class PlayerController : public eng::ComponentOf<PlayerController> {
public:
    using Clip = std::shared_ptr<const eng::AudioClip>;

    bool m_dead = false;
    float m_Speed = 1.f;
    eng::UiJoystick* m_joystick = nullptr;
    eng::Rigidbody* m_rb = nullptr;
    Clip Clipbullet;
    Clip Clipstep;
    Clip ClipStreetSteps;
    Clip ClipDeath;
    Clip ClipDeathLoop;
    Clip ClipTakeItem;
    Clip ClipDamage;
    eng::Object* HPFull = nullptr;
    eng::Object* HPHalf = nullptr;
    eng::Object* HPempty = nullptr;
    RoomController* m_roomController = nullptr;
    riddleController* riddleC = nullptr;
    eng::Animator* m_anim = nullptr;
    eng::AudioSource* m_audio = nullptr;
    DialogueUI* dialogueUI = nullptr;
    ::Inventory* Inventory = nullptr;
    eng::Object* GunButtom = nullptr;
    std::shared_ptr<std::vector<Items>> ActiveItems = std::make_shared<std::vector<Items>>();
    eng::Object* bulletAnchor = nullptr;
    eng::Object* GunModel = nullptr;
    eng::TemplatePtr bulletPrefab;
    eng::TemplatePtr boxPrefab;
    int PlayerCurrHP = 2;
    bool playerDeath = false;
    int PlayerMaxHP = 2;
    int PickUpDistance = 1;
    eng::Object* DeathCountinueTxt = nullptr;
    eng::UiText* debugText = nullptr;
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
    eng::Object* lastCollider = nullptr;
    bool Healthpack = false;

    void awake() override;
    void update() override;

    void ButtonDown(int _buttonID);
    void ButtonUp(int _buttonID);
    void KeyDownMovement(int _buttonID);
    // Redraws the health icons and the gun button.
    void UpdateUI();

    // The player's part of a save record: health, bullets, the carried box,
    // the items and where it stands. The record gets the live item list
    // itself, and loading gives the record's list to the player.
    void SaveState(GameData& data) const;
    void LoadState(const GameData& data);

    void remapRefs(const eng::RefRemap& r) override {
        r(HPFull);
        r(HPHalf);
        r(HPempty);
        r(GunButtom);
        r(bulletAnchor);
        r(GunModel);
        r(DeathCountinueTxt);
    }

private:
    eng::CoroutineHandle StartRotating();
    eng::Task RotateTo(int direction);
    bool DialogueActive() const;
};
