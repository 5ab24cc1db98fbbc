#pragma once
// The scene's own shader programs. On a software rasteriser the cost of a
// frame is nearly all per pixel, so light is worked out per vertex (floors
// and walls are tessellated finely enough for the lamps to make pools on
// them) and a pixel costs one texture read, a multiply and the fog.
//
// The picture's gamma, the fog and its colour are shared by every surface and
// set once a frame (setSceneLook); the gamma is folded into the vertex light
// and the textures' own bytes, never into a pass over the screen.
#include <OgreColourValue.h>

namespace Ogre {
class Pass;
}

namespace tolvane::app {

// The lights an object is lit by at most, nearest first (OGRE's choice).
inline constexpr int kLightsPerObject = 6;

struct SceneLook {
    Ogre::ColourValue fogColour = Ogre::ColourValue::Black;
    float fogStart = 0.f;
    float fogEnd = 0.f;  // no fog unless beyond fogStart
    float gamma = 1.f;   // [> 0]; above 1 lifts the dark tones
    // Washed over the edges where they are darkened, alpha its share at
    // the border: a hit's red flash. Per vertex, like the darkening.
    Ogre::ColourValue edgeFlash = Ogre::ColourValue::ZERO;
    bool operator==(const SceneLook&) const = default;
};

// Draws `pass` through our programs: with or without a texture in unit 0,
// with or without a specular highlight; `rim` above 0 [0..1] adds a warm
// light round the outline (the mark on what the player may act on).
void useLitPrograms(Ogre::Pass* pass, bool textured, bool specular, float rim = 0.f);

// Draws `pass` as a decal: the texture in unit 0 as it is, unlit, for a
// pass that multiplies what lies beneath by it (the contact shadows).
void useDecalPrograms(Ogre::Pass* pass);

// What every surface shares this frame.
void setSceneLook(const SceneLook& look);

// A colour as the picture's gamma shows it (for the background, the fog).
Ogre::ColourValue gammaCorrected(Ogre::ColourValue c, float gamma);

}  // namespace tolvane::app
