#include "opponents/DogController.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "player/PlayerController.h"

namespace {

constexpr float kSameSpot = 9.99999944e-11f;  // squared distance
constexpr float kCreep = 0.01f;               // share of the way covered per frame
constexpr float kHome = 1.f;                  // closer than this to its post is home
constexpr float kRunEnd = 3.f;                // the hazard turns at z = ±3
constexpr float kHopTop = 0.7f;

}  // namespace

// --- the guard dog -------------------------------------------------------------------

bool DogController::UsableRanges(float bite, float attack, float maxAttack) {
    return bite < attack && attack < maxAttack;
}

void DogController::SetUpAnimator(eng::Animator& a) {
    a.addState("Idle", 1.f, true);
    a.addState("Run", 0.5f, true);
    a.addState("Bite", 0.4f);
    a.addTransition(eng::AnimTransition::onTrigger("", "Bite", "Bite"));
    a.addTransition(eng::AnimTransition::atEnd("Bite", "Idle"));
    a.addTransition(eng::AnimTransition::onBool("Idle", "Run", "Moving", true));
    a.addTransition(eng::AnimTransition::onBool("Run", "Idle", "Moving", false));
}

void DogController::onEnable() {
    if (!started()) return;
    // Shown again after the room was left: its sequences died with it. A dog
    // mid-bite bites again, a dog at home watches again 2 s from now.
    biting = false;
    homeWaitStarted_ = false;
    if (anim) {
        anim->resetTrigger("Bite");
        // A bite left half played would swallow the next one's trigger.
        if (anim->isInState("Bite")) anim->play("Idle");
    }
}

void DogController::start() {
    StartRotation = object().rotation();
    StartPosition = object().position();
    player = PlayerController::FindPlayerObject(world());
    anim = object().getComponent<eng::Animator>();
    m_audio = object().getComponent<eng::AudioSource>();
    if (!ClipBark && m_audio)
        if (auto* audio = world().system<eng::AudioSystem>(); audio && audio->hasClip("bark"))
            ClipBark = audio->clip("bark");
}

void DogController::update() {
    if (Stop || !player) return;
    const eng::Vec3 target = player->position();
    switch (State) {
        case dogState::Wait:
            if (glm::distance(target, object().position()) < AttackRange) {
                State = dogState::Attack;
                if (m_audio && ClipBark) {
                    m_audio->setClip(ClipBark);
                    m_audio->loop = false;
                    m_audio->play();
                }
            }
            FacePoint(target);
            break;
        case dogState::Attack:
            if (anim) anim->setBool("Moving", true);
            FacePoint(target);
            object().setPosition(glm::mix(object().position(), target, kCreep));
            if (glm::distance(target, object().position()) < biteDistance) {
                State = dogState::Bite;
            } else if (glm::distance(target, StartPosition) > MaxAttackRange) {
                State = dogState::MoveBack;
                homeWaitStarted_ = false;
            }
            break;
        case dogState::Bite:
            if (biting) break;
            if (anim) {
                anim->setBool("Moving", false);
                anim->setTrigger("Bite");
            }
            biting = true;
            startCoroutine(Bite());
            break;
        case dogState::MoveBack:
            object().setPosition(glm::mix(object().position(), StartPosition, kCreep));
            FacePoint(StartPosition);
            if (glm::distance(object().position(), StartPosition) < kHome) {
                object().setRotation(StartRotation);
                if (anim) anim->setBool("Moving", false);
                if (!homeWaitStarted_) {
                    homeWaitStarted_ = true;
                    startCoroutine(WaitAttackAgain(0.f));
                }
            }
            break;
    }
}

eng::Task DogController::Bite() {
    co_await eng::NextFixedStep{};
    // The animator takes the trigger in its own update, which may come after
    // this physics step when it sits before the dog on the object.
    if (anim && anim->getTrigger("Bite") && !anim->isInState("Bite")) co_await eng::NextFrame{};
    if (anim) anim->resetTrigger("Bite");
    co_await eng::WaitSeconds(1.0);
    biting = false;
    if (player && glm::distance(player->position(), object().position()) > biteDistance) State = dogState::Attack;
}

eng::Task DogController::WaitAttackAgain(float /*_i*/) {
    co_await eng::WaitSeconds(2.0);
    State = dogState::Wait;
    homeWaitStarted_ = false;
}

void DogController::FacePoint(eng::Vec3 p) {
    eng::Vec3 d = p - object().position();
    d.y = 0.f;
    if (glm::dot(d, d) <= kSameSpot) return;
    // The model runs along its local +x.
    object().setRotation(eng::lookRotation(d) * eng::yawRotation(-90.f));
}

// --- the hopping hazard --------------------------------------------------------------

void BouncingDog::update() {
    if (Stop) return;
    const float dt = world().time().deltaTime;
    object().setPosition(object().position() + eng::Vec3(0.f, hight * dt, speed * dt));
    const eng::Vec3 at = object().position();
    // By the way it travels, not the way it faces: whatever its yaw or the
    // sign of its speed, it turns once at each end and stays in the room.
    if ((at.z <= -kRunEnd && speed < 0.f) || (at.z >= kRunEnd && speed > 0.f)) {
        speed = -speed;
        object().setRotation(eng::yawRotation(180.f) * object().rotation());
    }
    if (at.y <= 0.f && hight < 0.f) hight = -hight;
    if (at.y > kHopTop && hight > 0.f) hight = -hight;
}

void BouncingDog::onTriggerEnter(eng::Object& other) {
    if (other.compareTag("bullet")) world().destroy(object());
    if (other.compareTag("Player")) object().setActive(false);
}

// --- the glider ------------------------------------------------------------------------

bool BallBouncing::UsablePoints(eng::Vec3 a, eng::Vec3 b) {
    const eng::Vec3 d = b - a;
    return glm::dot(d, d) >= kSameSpot;
}

void BallBouncing::update() {
    if (!UsablePoints(pos1, pos2)) return;
    const float now = static_cast<float>(world().time().time);
    const float d = (now - startTime) * MoveSpeed;
    const float t = std::clamp(d / glm::distance(pos1, pos2), 0.f, 1.f);
    const eng::Vec3 from = forward ? pos1 : pos2;
    const eng::Vec3 to = forward ? pos2 : pos1;
    object().setPosition(glm::mix(from, to, t));
    const eng::Vec3 left = object().position() - to;
    if (glm::dot(left, left) < kSameSpot) {
        forward = !forward;
        startTime = now;
    }
}
