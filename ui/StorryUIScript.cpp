/*
 * Types the text in a coroutine whose handle is kept, so that a restart or a skip can stop it.
 * Both ways to the end, the last letter and the skip, meet in Complete, which sets the flag the
 * HUD reads to tell a press that completes the text from one that closes the screen.
 */
#include "ui/StorryUIScript.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "ui/GameSettings.h"
#include "ui/UIControllStript.h"

const std::string_view kStoryText =
    "Explore the gloomy roads of the surreal 1920s underworld and find the relevant hints. Together with detective "
    "Drevin, you will be able to hunt down the gangsters responsible for the national bank robbery. Better be safe "
    "than sorry \u2013 find out who your friends are before encountering your foes. The right people will do you a "
    "favor and give you the two clues,the wrong people will kill you. Find the evidences in a Safe which will be "
    "guarded. Finally find a vinyl and play it in a room, near of the start. You can also try to find an informant "
    "and get clues from him.";

void StorryUIScript::startStory() {
    if (typing_) stopCoroutine(typing_);
    a = false;
    textFinish = false;
    if (text) text->text.clear();
    story = eng::upperCase(kStoryText);
    textspeed = StorySecondsPerLetter();
    typing_ = startCoroutine(TypeStory());
}

eng::Task StorryUIScript::TypeStory() {
    for (size_t i = 0; i < story.size() && !a;) {
        // The dash in the text takes several bytes; appending a letter's whole length keeps the
        // label from ever holding part of one.
        const size_t n = eng::letterLength(story, i);
        if (text) text->text.append(story, i, n);
        i += n;
        co_await eng::WaitSeconds(textspeed);
    }
    typing_ = {};
    Complete();
}

void StorryUIScript::Skip() {
    a = true;
    if (textFinish) return;
    // Stopped before the text is completed, or the coroutine would go on appending letters behind
    // the whole story.
    if (typing_) stopCoroutine(typing_);
    typing_ = {};
    Complete();
}

// Typed out or skipped: the whole text, and the prompt that the next press closes it.
void StorryUIScript::Complete() {
    if (text) text->text = story;
    if (auto* hud = world().findObjectOfType<UIControllStript>()) hud->ShowContinueText();
    textFinish = true;
}
