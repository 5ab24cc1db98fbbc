#include "dialogue/StoryActors.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/Cast.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "events/ExternalServiceManager.h"
#include "game/Game.h"
#include "game/RoomState.h"
#include "player/PlayerController.h"
#include "ui/EndId.h"

// What a bullet does to the cast. A bullet's touch arrives as a contact: the
// characters stand on solid colliders and every bullet has a moving body.

namespace {

bool IsBullet(const eng::Object& o) { return o.compareTag("bullet"); }

// Null when there is none or it is not the detective.
PlayerController* FindPlayer(eng::World& w) {
    eng::Object* found = PlayerController::FindPlayerObject(w);
    return found ? found->getComponent<PlayerController>() : nullptr;
}

Game* GameOf(eng::World& w) { return w.findObjectOfType<Game>(); }

void Record(eng::World& w, int id) {
    if (Game* game = GameOf(w)) game->NPCGone(id);
}

void FallDown(eng::Object& character) {
    if (auto* anim = character.getComponent<eng::Animator>()) anim->setTrigger("GameOver");
}

// Every trigger of the character, not only the first: the informant's money
// form sits beside his first one and must fall silent too.
void Silence(eng::Object& character) {
    for (DialogueTrigger* t : character.getComponents<DialogueTrigger>()) t->setEnabled(false);
}

void TraceShot(eng::World& w, const eng::Object& character, std::string_view className) {
    if (Game* game = GameOf(w))
        if (const auto* talk = character.getComponent<DialogueTrigger>()) game->NoteShot(talk->SpeakerName());
    auto* t = eng::traceOf(w);
    if (!t) return;
    const Game* game = GameOf(w);
    t->emit("shot", {{"character", className},
                     {"name", character.name()},
                     {"cell", game ? game->CurrentCell() : std::vector<int32_t>{}},
                     {"value", game ? game->CurrentRoomValue() : 0}});
}

// The detective the good twin's shot ends the game for, or null when there
// is none or an ending is under way already: that ending stands, save and all.
struct WitnessShot {
    PlayerController* player = nullptr;
    bool endingUnderWay = false;
};

WitnessShot LookUpPlayer(eng::World& w) {
    WitnessShot shot;
    shot.player = FindPlayer(w);
    shot.endingUnderWay = shot.player && shot.player->GameOver;
    return shot;
}

// A character silenced for good by a bullet: "hit" for any contact; for a
// bullet, the bullet goes (hidden or destroyed), the character falls, all
// its triggers fall silent and, unless `record` is false, the room records
// it. False for any other contact.
enum class BulletFate { Hidden, Destroyed };

bool TakeShot(eng::Component& who, eng::Object& other, BulletFate fate, bool record) {
    eng::log::info("hit");
    if (!IsBullet(other)) return false;
    if (fate == BulletFate::Destroyed)
        who.world().destroy(other);
    else
        other.setActive(false);
    FallDown(who.object());
    Silence(who.object());
    if (record) Record(who.world(), Gone::Character);
    TraceShot(who.world(), who.object(), who.className());
    return true;
}

void SaveForDeath(eng::World& w) {
    if (Game* game = GameOf(w)) game->SaveOnDeath();
}

}  // namespace

void PosZwillingPWDialogue::SwitchToAfterForm() {
    setEnabled(false);
    if (auto* after = object().getComponent<PosZwillingAfterPW>()) after->setEnabled(true);
}

// --- bystanders ---------------------------------------------------------------

void Bystander::onEnable() {
    if (dead) object().setActive(false);
}

void Bystander::onCollisionEnter(eng::Object& other) {
    if (!TakeShot(*this, other, BulletFate::Hidden, RecordsShot())) return;
    dead = true;
    if (!object().getComponent<ShotBystander>()) object().addComponent<ShotBystander>().armed = true;
}

void ShotBystander::onEnable() {
    if (armed) object().setActive(false);
}

// --- the informant ------------------------------------------------------------

void informantDeath::onEnable() {
    if (dead) object().setActive(false);
}

void informantDeath::onCollisionEnter(eng::Object& other) {
    if (TakeShot(*this, other, BulletFate::Destroyed, true)) dead = true;
}

// --- the bad twin ---------------------------------------------------------------

// No dead flag: she is hidden only by a fresh instance of her room.
void NegZwilling::onCollisionEnter(eng::Object& other) { TakeShot(*this, other, BulletFate::Hidden, true); }

void negZw::onCollisionEnter(eng::Object& other) {
    // "Bullet" is no tag of the game's; its own bullets are "bullet". The
    // silencing is NegZwilling's.
    if (!other.compareTag("Bullet") && !IsBullet(other)) return;
    FallDown(object());
    startCoroutine(die());
}

eng::Task negZw::die() { co_await eng::WaitSeconds(4.0); }

// --- the good twin: shooting her, in any form, ends the game (end id 2) ------------
// The end sequence runs on the detective, so that leaving her room in its
// first seconds cannot stop it, and the detective is held from the shot on.

void PosZwillingDialogue::onCollisionEnter(eng::Object& other) {
    if (!IsBullet(other)) return;
    const WitnessShot shot = LookUpPlayer(world());
    if (shot.endingUnderWay) return;
    FallDown(object());
    Silence(object());
    if (PlayerController* pc = shot.player; pc && pc->BeginEnding()) {
        if (pc->m_audio) {
            pc->m_audio->setClip(pc->ClipDeath);
            pc->m_audio->play();
        }
        pc->startCoroutine(pc->PlayDeathLoop(EndId::WitnessShot));
    }
    SaveForDeath(world());
    TraceShot(world(), object(), className());
}

void PosZwillingPWDialogue::onCollisionEnter(eng::Object& other) {
    if (!IsBullet(other)) return;
    const WitnessShot shot = LookUpPlayer(world());
    if (shot.endingUnderWay) return;
    SaveForDeath(world());
    other.setActive(false);
    FallDown(object());
    if (PlayerController* pc = shot.player; pc && pc->BeginEnding()) pc->startCoroutine(GameOverLoop(pc));
    Silence(object());
    TraceShot(world(), object(), className());
}

eng::Task PosZwillingPWDialogue::GameOverLoop(eng::Ref<PlayerController> player) {
    co_await eng::WaitSeconds(0.0);
    if (player) player->startCoroutine(player->PlayDeathLoop(EndId::WitnessShot));
}

void PosZwillingAfterPW::onCollisionEnter(eng::Object& other) {
    if (!IsBullet(other)) return;
    const WitnessShot shot = LookUpPlayer(world());
    if (shot.endingUnderWay) return;
    SaveForDeath(world());
    PlayerController* pc = shot.player;
    if (!pc) return;
    FallDown(object());
    Silence(object());
    if (pc->BeginEnding()) {
        if (pc->m_audio) pc->m_audio->setClip(pc->ClipDeath);
        pc->startCoroutine(GameOverLoop(pc));
    }
    TraceShot(world(), object(), className());
}

eng::Task PosZwillingAfterPW::GameOverLoop(eng::Ref<PlayerController> player) {
    return PosZwillingPWDialogue::GameOverLoop(std::move(player));
}

// --- the skeleton bouncer ---------------------------------------------------------

namespace {

bool SendSkeletonBeaten(eng::World& w) {
    return ExternalServiceManager::Send(w, ExternalServiceManager::EventType::KillBouncerSkeleton);
}

}  // namespace

void skelett::update() {
    const eng::Input* input = world().system<eng::Input>();
    if (input && input->getKeyDown("M")) SendSkeletonBeaten(world());
}

void skelett::onCollisionEnter(eng::Object& other) {
    if (!other.compareTag("Collectable") && !IsBullet(other)) return;
    Record(world(), Gone::SkeletonBouncer);
    if (!SendSkeletonBeaten(world())) eng::log::info("Morvek Error");
}
