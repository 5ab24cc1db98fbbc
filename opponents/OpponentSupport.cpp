/*
 * Holds what several opponent behaviours need alike: launching a shot with its sound, the gunman's
 * animator states, the trace of a removal, and tests that tell an opponent's kind by the
 * components on it. The functions keep no state between calls; the cell in a trace is read from
 * Game at that moment.
 */
#include "opponents/OpponentSupport.h"

#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "game/Game.h"
#include "opponents/DogController.h"
#include "opponents/Enemy_Patrouling.h"
#include "opponents/Patroll.h"
#include "opponents/PatrollingEnemy.h"
#include "player/bulletScript.h"

void ShootOpponentBullet(eng::Object& shooter, const eng::Template& prefab, eng::Vec3 at, float speed,
                         eng::AudioSource* source, const eng::AudioClipPtr& clip) {
    eng::World& world = *shooter.world();
    bulletScript::Launch(world, prefab, at, shooter.rotation(), shooter.forward() * speed, shooter);
    if (auto* t = eng::traceOf(world)) {
        const Game* game = world.findObjectOfType<Game>();
        const auto cell = game ? game->CurrentCell() : std::vector<int32_t>{};
        t->emit("enemy-fire", {{"name", shooter.name()}, {"cell", cell}, {"from", eng::Trace::point(at)}});
    }
    // Checked only after the launch and the trace, so a gunman without a source or clip still
    // shoots, silently.
    if (!source || !clip) return;
    source->setClip(clip);
    source->loop = false;
    source->play();
}

void SetUpGunmanAnimator(eng::Animator& a) {
    a.addState("Idle", 1.f, true);
    a.addState("Walk", 0.8f, true);
    a.addState("Shoot", 0.6f, true);
    a.addTransition(eng::AnimTransition::onBool("", "Shoot", "shoot", true));
    // The shot lasts until its owner clears the boolean: Enemy_Patrouling holds it for twice
    // shootDuration, 1 second by default. The way back to Walk leads through Idle.
    a.addTransition(eng::AnimTransition::onBool("Shoot", "Idle", "shoot", false));
    a.addTransition(eng::AnimTransition::onBool("Idle", "Walk", "moving", true));
    a.addTransition(eng::AnimTransition::onBool("Walk", "Idle", "moving", false));
}

void TraceOpponentRemoved(eng::World& world, const eng::Object& opponent) {
    auto* t = eng::traceOf(world);
    if (!t) return;
    const Game* game = world.findObjectOfType<Game>();
    const auto cell = game ? game->CurrentCell() : std::vector<int32_t>{};
    // Without a Game the cell is an empty list and the value 0.
    t->emit("opponent", {{"cell", cell}, {"name", opponent.name()}, {"removed", game ? game->CurrentRoomValue() : 0}});
}

bool IsOpponent(const eng::Object& o) {
    return o.getComponent<Patroll>() || o.getComponent<PatrollingEnemy>() || o.getComponent<NavMovement>() ||
           o.getComponent<DogController>() || o.getComponent<BouncingDog>() || o.getComponent<BallBouncing>() ||
           o.getComponent<Enemy_Patrouling>() || o.getComponent<EnemyController>();
}

// NavMovement, BallBouncing and EnemyController count as opponents but fall in neither this group
// nor the dogs'.
bool IsGunman(const eng::Object& o) {
    return o.getComponent<Patroll>() || o.getComponent<PatrollingEnemy>() || o.getComponent<Enemy_Patrouling>();
}

bool IsAttackDog(const eng::Object& o) { return o.getComponent<DogController>() || o.getComponent<BouncingDog>(); }

bool GunmanAiming(const eng::Object& gunman) {
    // GotHit does not end a running StartShooting, so Shooting can outlast the guard's death;
    // hence the second test.
    if (const auto* p = gunman.getComponent<Patroll>()) return p->Shooting && !p->IsDead();
    if (const auto* p = gunman.getComponent<PatrollingEnemy>()) return p->Shooting;
    if (const auto* p = gunman.getComponent<Enemy_Patrouling>()) return p->IsShooting();
    return false;
}
