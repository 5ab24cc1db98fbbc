#pragma once
// Small aids used while building scenes. None is needed by the game; each
// acts on its own object only.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Animator;
class AudioSource;
class Camera;
class Object;
class UiControl;
}  // namespace eng
class Inventory;

// Sets a camera's parallel view size, when created, to 1800 / 440: the
// formula below cancels the screen's aspect, so every screen gets the same.
class TestCamera : public eng::ComponentOf<TestCamera> {
public:
    eng::Ref<eng::Camera> cam;  // the main camera when left empty

    // a / (2a x 220) x 1800 with a = width / height; the same figure when
    // the screen has no usable size.
    static float OrthographicSizeFor(int width, int height);

    void awake() override;
};

// Starts the sound of its object again from the beginning, every frame.
class TestScript : public eng::ComponentOf<TestScript> {
public:
    // A sound of the scene's audio system for a source that has no clip yet
    // (room data cannot give a source its clip otherwise); empty for none.
    std::string clipName;

    void start() override;
    void update() override;

private:
    eng::Ref<eng::AudioSource> m_source;
};

// Key T sets the trigger "PickUp" on the animation controller of its object.
class TestAnimationScript : public eng::ComponentOf<TestAnimationScript> {
public:
    void update() override;
};

// Hides inventory entries by their number.
class InputTest : public eng::ComponentOf<InputTest> {
public:
    eng::Ref<Inventory> inventory;  // the detective's, taken when created
    std::vector<eng::Ref<eng::Object>> items;

    // Hides items[_ID] for an id from 0 to 4 that the list has; any other
    // id does nothing.
    void InventoryItemsClicked(int _ID);

    // Takes the Inventory of the object tagged and named "Player". Its keys
    // B, P, H, M and N never showed anything, so they are not read.
    void awake() override;
};

// Keeps the rectangle of its on-screen control and a turning pace for a
// loading spinner; it turns nothing.
class LoadingUIScript : public eng::ComponentOf<LoadingUIScript> {
public:
    eng::Ref<eng::UiControl> rectComponent;  // taken when created
    float rotateSpeed = 200.f;

    void awake() override;
};

// A place holder for a console; it does nothing.
class CommandLineInterpreter : public eng::ComponentOf<CommandLineInterpreter> {};
