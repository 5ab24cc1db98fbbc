#pragma once
// Game time and sound stopped while a panel stands over the game, and given
// back as they were: the sound plays on only where this hold stopped it.
namespace eng {
class World;
}

class GameStill {
public:
    void Hold(eng::World& world);
    // Nothing when not held.
    void Release(eng::World& world);
    bool Held() const { return held_; }

private:
    bool held_ = false;
    bool stoppedSound_ = false;
};
