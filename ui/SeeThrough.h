#pragma once
// On the camera: the room's scenery that stands between the camera and the
// detective (or the character he talks to, or walks up to) fades to
// see-through while it covers them, and comes back once they are clear.
// Only the look changes: colliders, rays and contacts stay as they are.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
class Object;
}  // namespace eng
class Dekoset;
class DialogueTrigger;
class DialogueUI;
class PlayerController;
class RoomController;

// True when the segment from `from` to `to` passes through the box of the
// shape (its size about its offset, turned and scaled as its object is).
bool segmentMeetsShape(eng::Vec3 from, eng::Vec3 to, const eng::Object& object, const eng::MeshRenderer& shape);

// The shapes of a room instance that may fade: every drawn shape under the
// root except the room's shell (its floor, its walls, its doors and their
// wall pieces), which players expect to stay put.
std::vector<eng::MeshRenderer*> roomScenery(const eng::Object& room);

// The points of a standing figure whose object is at `feet` that the camera
// must see: shins, chest and head.
std::vector<eng::Vec3> figurePoints(eng::Vec3 feet);

class SeeThrough : public eng::ComponentOf<SeeThrough> {
public:
    float FadedAlpha = 0.3f;     // [0..1] share of a shape's own alpha while it covers
    float FadeTime = 0.25f;      // [> 0] seconds from clear to faded, and back
    float ApproachReach = 2.5f;  // a character this near ahead is the one walked to
    float ApproachCone = 0.5f;   // cosine of the widest angle off the detective's facing
    eng::Ref<eng::Object> Room;       // the room instance shown when left empty
    eng::Ref<eng::Object> Detective;  // the player's object when left empty

    // After every behaviour has moved things this frame.
    void lateUpdate() override;
    void onDisable() override;

    // 1 for a shape shown as it is, down to FadedAlpha while faded.
    float fadeOf(const eng::MeshRenderer& shape) const;

private:
    struct Faded {
        eng::Ref<eng::MeshRenderer> shape;
        float ownAlpha = 1.f;  // the shape's alpha before it faded
        float fade = 1.f;
        bool covering = false;
    };
    // A shape's box in the world, as segmentMeetsShape finds it.
    struct Box {
        eng::Vec3 centre{0.f}, half{0.f};
        eng::Quat back = eng::identityRotation();
    };
    // An object of the room's scenery, or one above the room, in the order
    // of a walk down the hierarchy.
    struct Node {
        const eng::Object* object = nullptr;
        int parent = -1;  // in nodes_, always before it; -1 at the top
        int end = 0;      // one past the last node under it
        int firstPiece = 0, endPiece = 0;  // its own shapes in pieces_
        bool moved = false;
        eng::WorldPose pose;
    };
    // A scenery shape of the shown room.
    struct Piece {
        eng::MeshRenderer* shape = nullptr;
        const eng::Object* object = nullptr;  // the shape's
        int node = 0;
        eng::Vec3 size{0.f}, offset{0.f};  // the shape's, as its box was found
        Box box;
    };
    // The segments to a sighted figure's points, as one: they all lie within
    // `spread` of the one from the eye along `along`.
    struct Group {
        eng::Vec3 along{0.f};
        float overLength2 = 0.f;
        float spread = 0.f;
    };
    // The objects whose sight counts this frame: the detective, his talk
    // partner and the character he walks up to.
    std::vector<const eng::Object*> figures(const eng::Object& he) const;
    eng::Object* shownRoom() const;
    const eng::Object* detective() const;
    Faded& entry(eng::MeshRenderer& shape);
    void restoreAll();
    // The look-ups and the room's scenery hold while the world's structure
    // stays as it was; the boxes while their objects stay where they were.
    void findAgain();
    void collectScenery(eng::Object* room);
    void placeBoxes();
    void placeBox(size_t piece);
    bool covers(size_t piece) const;
    bool meets(size_t piece, size_t figure) const;  // a segment to the figure's points

    std::vector<Faded> faded_;
    eng::Ref<eng::Object> room_;  // the room instance the faded shapes belong to

    uint64_t structure_ = 0;  // the world's, as the look-ups below were made
    RoomController* rooms_ = nullptr;
    PlayerController* player_ = nullptr;
    DialogueUI* panel_ = nullptr;
    std::vector<DialogueTrigger*> characters_;

    const eng::Object* sceneryRoom_ = nullptr;  // whose scenery pieces_ hold
    bool sceneryNew_ = true;  // no box of it found or tested yet
    std::vector<Node> nodes_;
    std::vector<Piece> pieces_;
    // Apart from the pieces, for the loops that visit every one: each box's
    // centre and the radius of the ball round it, for the cheap test that
    // rejects most of them, and whether it covered at its last test.
    std::vector<glm::vec4> balls_;
    std::vector<char> covering_;
    std::vector<size_t> placed_;  // the pieces whose boxes were found this frame
    uint64_t posesAt_ = 0;  // the transform clock as the boxes were placed
    size_t sizeTurn_ = 0;   // the next shape whose size is looked at

    // What the pieces' covering was last found for.
    eng::Vec3 eye_{0.f};
    std::vector<const eng::Object*> sighted_;
    std::vector<eng::Vec3> points_;
    std::vector<Group> groups_;    // one for each of sighted_
    std::vector<Group> segments_;  // one for each of points_
};
