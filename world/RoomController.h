#pragma once
// The map: fetches the two tables, has the grid of rooms built from them and
// the seed (world/MapBuilder.h), shows one room at a time and moves through
// doors.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/nav/nav_bake.h"
#include "world/MapBuilder.h"
#include "world/Room.h"

namespace eng {
class AudioSource;
class NavMesh;
class NavSurface;
class UiText;
}  // namespace eng
class Game;
struct GameData;

class RoomController : public eng::ComponentOf<RoomController> {
public:
    // Where a room built anew puts a skeleton bouncer who was hit, in his
    // parent's frame.
    static constexpr eng::Vec3 kSkeletonHitSpot{3.f, 0.015f, -1.5f};
    static constexpr int kColumns = mapbuild::kColumns;
    static constexpr int kRows = mapbuild::kRows;
    using Cell = std::shared_ptr<std::vector<int32_t>>;  // {column, row}, replaced, never changed in place
    template <class T>
    using Grid = mapbuild::Grid<T>;

    eng::SeededRandom rng;  // every draw of the map build, seeded with RNGSeed
    int32_t RNGSeed = 0;    // 0: a fresh one from 1 to 999 at start; a continued game sets the saved one
    eng::Ref<eng::AudioSource> m_audio;  // the street ambience, on this object
    int32_t rndCount = 0;                // draws the map build made; never read
    std::vector<eng::TemplatePtr> EmptyDekosets;    // empty rooms (id 1)
    std::vector<eng::TemplatePtr> EnemyDekosets;    // opponents' rooms (ids 20 to 22)
    std::vector<eng::TemplatePtr> SpecialDekosets;  // single special rooms, by index from the id
    std::vector<eng::TemplatePtr> NPCDekosets;      // characters' rooms (ids 16 to 18)
    std::vector<eng::TemplatePtr> SpezailRooms;     // fixed rooms, by index from the door value (20 and up)
    eng::TemplatePtr StandardRoomPrefab;            // never read
    eng::Ref<eng::Object> player;    // placed beside the far wall at a room change
    eng::TemplatePtr BoxPrefab;      // the movable box
    eng::Ref<eng::Object> boxtmp;    // the box last placed here, a child of its room
    eng::Ref<Game> Data;             // the game controller on this object: the room state and the box
    eng::Ref<eng::Object> activeRoom;  // the room instance shown
    Grid<int32_t> roomIDs{};           // the room-id table after the build's draws, [column][row]
    Grid<std::shared_ptr<Room>> map{};  // the cells' sets and door values, [column][row]
    // The current cell; its value at start is the start cell.
    Cell currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{0, 0});
    std::string RoomDoorsFile, RoomIDFile;  // never read
    std::vector<std::string> RoomDoorsFile1, RoomIDFile1;  // the two tables' lines as fetched
    bool RoomDoors = false;  // the door table has arrived
    bool RoomIDs = false;    // the room-id table has arrived
    eng::Ref<eng::UiText> debugText;   // diagnostic: the room-id table's text
    eng::Ref<eng::UiText> debugText1;  // never written
    int32_t lastDirection = 0;         // the door code of the last change, refused ones too; 0 at start
    eng::Ref<eng::Object> lastRoom;    // the room instance shown before, kept hidden
    bool UselastRoom = false;          // this change goes straight back into lastRoom
    bool tmp = false;                  // started: the build waits for it and both tables

    // Start-up and the build (map tables, seed, grid).
    void StartRoomController();
    void update() override;
    void loadMap();
    void LoadCSV();
    eng::Task OnResponseIDs(std::string _path);
    eng::Task OnResponseDoors(std::string _path);
    void RoomIDsLoaded(const std::string& _str);
    void RoomDoorsLoaded(const std::string& _str);

    // Showing rooms and moving between them.
    void ChangeRoom(int _direction);
    void LoadRoom(const Room& _room);
    void ReloadRoom();
    void ApplyGameDataToRoom(eng::Object& _activeRoom, bool _lastRoom);
    // The room now shown goes into the casebook's map.
    void NoteRoomShown();
    // A fresh room has first run (its state reapplied): the trace sees it as it stands.
    void RoomStateApplied() {
        NotePeopleSeen();
        if (roomTraceDoor_) TraceRoom();
    }
    // Tells the casebook whether someone of the cast stands in the room shown.
    void NotePeopleSeen();

    static bool InsideGrid(int column, int row) { return mapbuild::insideGrid(column, row); }
    // Two entries naming a cell inside the grid.
    static bool UsableCell(const Cell& cell) {
        return cell && cell->size() >= 2 && InsideGrid((*cell)[0], (*cell)[1]);
    }

    // The map's part of a save record: the seed and the current cell (the
    // array itself). A saved cell that is missing or off the map leaves the
    // current cell as it is.
    void SaveState(GameData& data) const;
    void LoadState(const GameData& data);

    bool MapBuilt() const { return built_; }
    // The set of this name among the lists, or null: what the city map
    // reads of rooms no longer shown (their title, their tag).
    eng::TemplatePtr SetNamed(std::string_view name) const;
    // The shown room stands as its recorded state leaves it: a fresh
    // instance has first run (the frame after the door), a kept one at once.
    bool RoomStateReapplied() const;

    // What the steps of the last room change cost, in milliseconds, for the
    // room change benchmark; a few clock reads per change.
    struct ChangeSteps {
        double instance = 0;  // the set's copy with its awake and enable hooks
        double walling = 0;   // the missing doors walled up, the room shown
        double navMesh = 0;   // the walkers' mesh
        double reapplication = 0;  // the cell's recorded state, when the room first runs
        double snapshot = 0;
    };
    ChangeSteps lastChangeSteps;
    // The walkers' meshes are baked once per set and door value (a fresh
    // room's mesh depends on nothing else). Once the map stands, those its
    // rooms need are baked ahead in idle time, one a frame: a copy of the
    // set made and walled up outside the game's scene, its mesh baked on a
    // worker, so that a first visit costs what a later one does. A visit
    // before the bake is done waits for it; one before it started bakes
    // its own. Forgetting them drops the queue as well.
    void ForgetWalkableMeshes();
    void QueueWalkableMeshesAhead();  // all the map needs, baked already or not
    bool BakeNextWalkableMeshAhead();  // false when none is left to start
    void FinishWalkableMeshesAhead();  // waits for those started
    // What a fresh room of the set with these doors gives its walkers' mesh.
    static eng::NavGeometry FreshWalkableGeometry(const eng::Template& set, int32_t doorMask);
    // Closes the doors the value leaves out (their wall pieces shown) and
    // shows the room, as a room change does with a fresh instance.
    static void WallUp(eng::Object& instance, int32_t doorMask);

    // Opponents and the sliding bouncer: no scenery for a room's walkable
    // mesh, even where they carry no body.
    static bool MovesWithoutABody(const eng::Object& o);


private:
    eng::Task Fetch(std::string path, void (RoomController::*loaded)(const std::string&));
    void UpdateAmbience();  // the street ambience plays in streets only
    bool built_ = false;
    Cell activeRoomCell_;  // the cells the two instances belong to
    Cell lastRoomCell_;
    // The trace's room event waits for the entered room's reapplication;
    // set while it waits, holding the door code it was entered by.
    std::optional<int32_t> roomTraceDoor_;  // a fresh room waits to be traced
    void BuildWalkableMesh(eng::Object& room, const Room& cell);
    static eng::NavSurface& WalkableSurface(eng::Object& room);
    using MeshKey = std::pair<eng::TemplatePtr, int32_t>;  // set, door value
    std::map<MeshKey, std::shared_ptr<eng::NavMesh>> walkableMeshes_;
    std::map<MeshKey, std::shared_ptr<eng::NavBake>> bakingAhead_;
    std::vector<MeshKey> meshesAhead_;  // still to start, the next last
    void ReapplyRoomState(eng::Object& R, bool _lastRoom);
    void TraceRoom();
};
