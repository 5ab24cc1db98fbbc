/*
 * Small components that set a camera's view size, replay a sound, fire an animation trigger and
 * hide items. What they look up in awake or start is kept for later calls, except that the
 * animation test finds its animator anew on each key press. A missing camera, sound source or
 * animator is passed over silently.
 */
#include "ui/DevelopmentAids.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "player/Inventory.h"
#include "player/PlayerController.h"

namespace {
constexpr float kLayoutHeight = 1800.f;
constexpr float kPixelsPerUnit = 220.f;
}  // namespace

float TestCamera::OrthographicSizeFor(int width, int height) {
    const float a = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.f;
    // Stops a zero or non-finite ratio, which would turn the formula into 0 / 0 or worse. The
    // value returned is the formula with a cancelled: 1800 / 440, about 4.09.
    if (!(a > 0.f) || !std::isfinite(a)) return kLayoutHeight / (2.f * kPixelsPerUnit);
    return a / (2.f * a * kPixelsPerUnit) * kLayoutHeight;
}

void TestCamera::awake() {
    // A camera assigned beforehand is kept.
    if (!cam) cam = eng::mainCamera(world());
    if (!cam) return;
    const eng::Input* input = world().system<eng::Input>();
    cam->orthographicSize = input ? OrthographicSizeFor(input->screenWidth(), input->screenHeight())
                                  : OrthographicSizeFor(0, 0);
}

void TestScript::start() {
    m_source = object().getComponent<eng::AudioSource>();
    // A clip the source already has wins over clipName.
    if (!m_source || m_source->clip || clipName.empty()) return;
    if (auto* audio = world().system<eng::AudioSystem>()) m_source->setClip(audio->clip(clipName));
}

void TestScript::update() {
    // A disabled source would log its refusal every frame.
    if (m_source && m_source->isActiveAndEnabled()) m_source->play();
}

void TestAnimationScript::update() {
    const eng::Input* input = world().system<eng::Input>();
    if (!input || !input->getKeyDown("T")) return;
    if (auto* anim = object().getComponent<eng::Animator>()) anim->setTrigger("PickUp");
}

void InputTest::awake() {
    eng::Object* player = PlayerController::FindPlayerObject(world());
    inventory = player ? player->getComponent<Inventory>() : nullptr;
}

void InputTest::InventoryItemsClicked(int _ID) {
    // Five entries at most, and only those the list has.
    if (_ID < 0 || _ID > 4 || static_cast<size_t>(_ID) >= items.size()) return;
    // An empty slot is skipped. The item is hidden but stays in the list, so the other ids keep
    // their meaning.
    if (eng::Object* item = items[static_cast<size_t>(_ID)].get()) item->setActive(false);
}

void LoadingUIScript::awake() { rectComponent = object().getComponent<eng::UiControl>(); }
