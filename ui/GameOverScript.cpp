/*
 * Puts the text of one ending on the end screen and, after a delay, opens the way back to the
 * menu. startStory picks the text by id, sends it to the trace and starts the wait.
 * WaitForContinue then sets `a`, enables the button and shows the headline and the prompt, and
 * from then on update hands the Return key to backtoMain. Each linked text may be unset and is
 * checked before use.
 */
#include "ui/GameOverScript.h"

#include <string_view>

#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "ui/ScreenTrace.h"
#include "ui/EndId.h"
#include "ui/UIControllStript.h"

namespace {

constexpr double kContinueDelay = 3.0;  // seconds before the screen may be left

struct Ending {
    int id;
    std::string_view text;
    std::string_view headline;  // empty: the scene's headline
};
constexpr Ending kEndings[] = {
    {EndId::Killed,
     "You were killed. Beware of the gangsters and keep an eye on your health.There are health packs in the "
     "rooms. Use them tactically!",
     ""},
    {EndId::WitnessShot,
     "You killed one of the main confederate and key witnesses. You would have better safed her life.", ""},
    {EndId::CaseClosed,
     "You found all evidence and can close that case. Play it again with another random optical generated map.",
     "CASE CLOSED"},
};

}  // namespace

void GameOverScript::startStory(int _endId) {
    for (const Ending& e : kEndings) {
        if (e.id != _endId) continue;
        if (text) text->text = std::string(e.text);
        if (countinueText && !e.headline.empty()) countinueText->text = std::string(e.headline);
    }
    // Done after the loop, so the scene's own text, kept for an unknown id, is put in capitals
    // too.
    if (text) text->text = eng::upperCase(text->text);
    if (auto* t = eng::traceOf(world())) {
        const std::string shown = text ? text->text : std::string();
        const std::string title = countinueText ? countinueText->text : std::string();
        t->emit("end", {{"id", _endId}, {"title", title}, {"text", shown}});
        TraceScreen(world(), "end", shown);
    }
    // A second call replaces the running wait, so the delay counts from the latest ending.
    if (waiting_) stopCoroutine(waiting_);
    waiting_ = startCoroutine(WaitForContinue());
}

eng::Task GameOverScript::WaitForContinue() {
    co_await eng::WaitSeconds(kContinueDelay);
    a = true;
    if (auto* button = object().getComponent<eng::UiButton>()) button->setEnabled(true);
    if (countinueText) countinueText->object().setActive(true);
    if (PresstoCountinueText) PresstoCountinueText->object().setActive(true);
    // The wait is over, so a later startStory finds no handle to stop.
    waiting_ = {};
}

void GameOverScript::backtoMain() {
    if (countinueText) countinueText->text = "LOADING...";
    LeaveForMenu(world(), false, EndingSaveWritten(world()));
}

void GameOverScript::update() {
    const eng::Input* input = world().system<eng::Input>();
    if (a && input && input->getKeyDown("Return")) backtoMain();
}
