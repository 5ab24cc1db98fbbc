// The window's keys: SDL events in, the names of keyNames() out, and only those.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/sdl_input.h"
#include "app/session/key_names.h"

namespace {

// Keeps presses and releases as text in the order they arrive, so one vector comparison checks
// name, order and count together. The other callbacks do nothing, which keeps window and mouse
// events out of the log.
class KeyLog final : public tolvane::app::InputSink {
public:
    void keyDown(const std::string& key) override { events.push_back("down " + key); }
    void keyUp(const std::string& key) override { events.push_back("up " + key); }
    void mouseMove(eng::Vec2) override {}
    void mouseButton(int, bool) override {}
    void screenResized(int, int) override {}
    void focusLost() override {}
    void focusGained() override {}
    void paused(bool) override {}
    std::vector<std::string> events;
};

class SdlKeys : public ::testing::Test {
protected:
    // The event queue works without a screen.
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    // Shutting SDL down discards whatever is still queued, so no event carries over into the next
    // test.
    void TearDown() override { SDL_Quit(); }

    static void push(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        // A failed assertion here returns from push alone; the test that called it runs on,
        // already marked as failed.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

}  // namespace

TEST_F(SdlKeys, EveryKeyAScriptCanNameComesThroughUnderThatName) {
    for (std::string_view name : tolvane::keyNames()) {
        const std::string key(name);
        const SDL_Keycode code = SDL_GetKeyFromName(key.c_str());
        ASSERT_NE(code, SDLK_UNKNOWN) << key << " is not a name SDL knows";
        push(code, true);
        push(code, false);
        KeyLog log;
        tolvane::app::pumpEvents(log, true);
        EXPECT_EQ(log.events, (std::vector<std::string>{"down " + key, "up " + key}));
    }
}

TEST_F(SdlKeys, KeysNoScriptCanNameAreDropped) {
    for (SDL_Keycode code : {SDLK_KP_5, SDLK_CAPSLOCK, SDLK_SEMICOLON, SDLK_PRINTSCREEN, SDLK_UNKNOWN}) {
        push(code, true);
        push(code, false);
    }
    // A known key goes in last: an empty log would also come from a pump that delivers nothing.
    // The keycode is the lower-case d, the name reported is "D".
    push(SDLK_d, true);
    KeyLog log;
    tolvane::app::pumpEvents(log, true);
    EXPECT_EQ(log.events, (std::vector<std::string>{"down D"}));
}
