#pragma once
// What the opponent kinds do alike: their shot and the trace line of a removal.
#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"

namespace eng {
class Animator;
class AudioSource;
class Object;
class Template;
class World;
}  // namespace eng

// A bullet of `prefab` at `at`, turned and launched along the shooter's facing
// at `speed` (it never touches the shooter), and the shot's sound on `source`
// when there are a source and a clip. Traced as `enemy-fire`.
void ShootOpponentBullet(eng::Object& shooter, const eng::Template& prefab, eng::Vec3 at, float speed,
                         eng::AudioSource* source, const eng::AudioClipPtr& clip);

// The gunmen's states: "Idle" and "Walk" by the boolean "moving", "Shoot"
// while the boolean "shoot" is set (it interrupts a walk as well as a stand).
void SetUpGunmanAnimator(eng::Animator& anim);

// Emits `opponent` {cell, name, removed}; `removed` is the current cell's
// value as it stands now, so a kind that records its removal calls this
// after NPCGone.
void TraceOpponentRemoved(eng::World& world, const eng::Object& opponent);

// The object carries one of the opponent kinds' behaviours.
bool IsOpponent(const eng::Object& o);

// The object carries a behaviour that shoots the detective (the patrol guard,
// the route and the line gunmen) or bites her (the guard dog, the terrier):
// the opponents dressed to be told from bystanders at a glance.
bool IsGunman(const eng::Object& o);
bool IsAttackDog(const eng::Object& o);

// A gunman's shot is under way: from the look that saw the detective to the
// end of the shot. False for a dead guard.
bool GunmanAiming(const eng::Object& gunman);
