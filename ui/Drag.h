#pragma once
// Lets the mouse carry its object (it needs a collider to be pressed): its
// centre follows the cursor in the plane through it parallel to the screen,
// as the main camera sees it.
#include "engine/core/component.h"
#include "engine/core/math.h"

class Drag : public eng::ComponentOf<Drag> {
public:
    eng::Vec3 screenPoint{0.f};  // the object's position on the screen when grabbed: pixels, z its depth
    // The object's position minus the world point under the cursor when
    // grabbed. Kept, not applied: the centre itself follows the cursor.
    eng::Vec3 offset{0.f};

    void onMouseDown() override;
    void onMouseDrag() override;
};
