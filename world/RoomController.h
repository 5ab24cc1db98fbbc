#pragma once
// The map: reads the two tables, builds the 30 x 20 grid of rooms from a
// seed, shows one room at a time and moves through doors.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "world/Room.h"

namespace eng {
class AudioSource;
class UiText;
}  // namespace eng
class Game;

class RoomController : public eng::ComponentOf<RoomController> {
public:
    static constexpr int kColumns = 30;
    static constexpr int kRows = 20;
    using Cell = std::shared_ptr<std::vector<int32_t>>;  // {column, row}, replaced, never changed in place
    template <class T>
    using Grid = std::array<std::array<T, kRows>, kColumns>;  // [column][row]

    eng::SeededRandom rng;
    int32_t RNGSeed = 0;
    eng::AudioSource* m_audio = nullptr;
    int32_t rndCount = 0;
    std::vector<eng::TemplatePtr> EmptyDekosets;
    std::vector<eng::TemplatePtr> EnemyDekosets;
    std::vector<eng::TemplatePtr> SpecialDekosets;
    std::vector<eng::TemplatePtr> NPCDekosets;
    std::vector<eng::TemplatePtr> SpezailRooms;
    eng::TemplatePtr StandardRoomPrefab;
    eng::Object* player = nullptr;
    eng::TemplatePtr BoxPrefab;
    eng::Ref<eng::Object> boxtmp;
    Game* Data = nullptr;
    eng::Ref<eng::Object> activeRoom;
    Grid<int32_t> roomIDs{};
    Grid<std::shared_ptr<Room>> map{};
    Cell currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{0, 0});
    std::string RoomDoorsFile, RoomIDFile;
    std::vector<std::string> RoomDoorsFile1, RoomIDFile1;
    bool RoomDoors = false;
    bool RoomIDs = false;
    eng::UiText* debugText = nullptr;
    eng::UiText* debugText1 = nullptr;
    int32_t lastDirection = 0;
    eng::Ref<eng::Object> lastRoom;
    bool UselastRoom = false;
    bool tmp = false;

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

    // The fit test of a template's door mask against a cell's.
    static bool Fits(int32_t templateMask, int32_t cellMask);
    // The door mask a set's Dekoset declares (0 without one).
    static int32_t MaskOf(const eng::TemplatePtr& set);
    static bool InsideGrid(int column, int row) {
        return column >= 0 && column < kColumns && row >= 0 && row < kRows;
    }
    // The index into SpecialDekosets of a room id that names one special set.
    static std::optional<size_t> SpecialIndex(int32_t id);
    // The thinned ids, in the order they are thinned, with how many cells keep each.
    static constexpr std::array<std::pair<int32_t, int>, 4> kLimitedIds{{{6, 1}, {4, 1}, {9, 3}, {7, 2}}};
    // The index into SpezailRooms for a fixed-room door value, if it is one.
    static std::optional<int> FixedRoomIndex(int32_t doorValue);
    // The source list of templates for a room id (empty when it has none).
    std::vector<eng::TemplatePtr> SourceFor(int32_t id) const;

    bool MapBuilt() const { return built_; }

    void remapRefs(const eng::RefRemap& r) override {
        r(player);
        r(activeRoom);
        r(lastRoom);
        r(boxtmp);
    }

private:
    eng::Task Fetch(std::string path, void (RoomController::*loaded)(const std::string&));
    void ReadRoomIds();
    void ReadDoors();
    void UpdateAmbience();  // the street ambience plays in streets only
    void KeepLimited(std::vector<std::array<int, 2>>& cells, int keep);
    int32_t Draw(int32_t n);
    bool built_ = false;
    Cell activeRoomCell_;  // the cells the two instances belong to
    Cell lastRoomCell_;
};
