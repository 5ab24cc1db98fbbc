#pragma once
// The sound on / off button: the listener's volume, its two icons and the
// stored setting "volume" (1 muted, 0 sound on; never stored reads as on).
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Object;
}

class audioScript : public eng::ComponentOf<audioScript> {
public:
    eng::Ref<eng::Object> mutedSound;   // shown while the sound is off
    eng::Ref<eng::Object> activeSound;  // shown while the sound is on
    bool soundActive = true;            // the scene starts with the sound on

    static constexpr const char* kStoredKey = "volume";

    // Applies the stored choice when created.
    void awake() override;
    void toggleAudio();
};
