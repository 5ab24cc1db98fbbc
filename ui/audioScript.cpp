/*
 * Keeps the listener's volume, the two icons, soundActive and the stored value in step, at
 * creation and at each press.
 */
#include "ui/audioScript.h"

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "ui/Shown.h"
#include "ui/StoredSettings.h"

void audioScript::awake() {
    auto* audio = world().system<eng::AudioSystem>();
    // The stored value is inverted: any number but 0 means muted and gives volume 0.
    const float volume = StoredSetting(kStoredKey, 0.f) != 0.f ? 0.f : 1.f;
    if (audio) audio->setListenerVolume(volume);
    // Sound on needs no step here, as soundActive already starts true and the icons stay as the
    // scene set them.
    if (volume == 0.f) {
        SetShown(activeSound, false);
        SetShown(mutedSound, true);
        soundActive = false;
    }
}

void audioScript::toggleAudio() {
    auto* audio = world().system<eng::AudioSystem>();
    if (soundActive) {
        if (audio) audio->setListenerVolume(0.f);
        SetShown(activeSound, false);
        SetShown(mutedSound, true);
        StoreSetting(world(), kStoredKey, 1.f);
    } else {
        if (audio) {
            // Volume alone would leave a paused audio system silent, so switching on lifts the
            // pause too.
            audio->setPaused(false);
            audio->setListenerVolume(1.f);
        }
        SetShown(activeSound, true);
        SetShown(mutedSound, false);
        StoreSetting(world(), kStoredKey, 0.f);
    }
    soundActive = !soundActive;
}
