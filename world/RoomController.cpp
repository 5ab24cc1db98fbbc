#include "world/RoomController.h"

#include <cctype>
#include <charconv>
#include <climits>

#include "dialogue/PosZwilling.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/io/request.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/DebugLabel.h"
#include "game/Game.h"
#include "world/Dekoset.h"

namespace {

constexpr const char* kIdError = "GANGSTER ERROR (RoomController - 142): ";
constexpr const char* kDoorError = "GANGSTER ERROR (RoomController - 186): ";

std::vector<std::string> splitKeepEmpty(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t begin = 0;
    for (;;) {
        const size_t at = text.find(sep, begin);
        if (at == std::string::npos) {
            out.push_back(text.substr(begin));
            return out;
        }
        out.push_back(text.substr(begin, at - begin));
        begin = at + 1;
    }
}

// A decimal 32-bit integer with optional white space around it and an
// optional sign; anything else is an error with a reason.
bool parseInt32(const std::string& piece, int32_t& value, std::string& why) {
    size_t b = 0, e = piece.size();
    while (b < e && std::isspace(static_cast<unsigned char>(piece[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(piece[e - 1]))) --e;
    std::string core = piece.substr(b, e - b);
    if (!core.empty() && core[0] == '+') core.erase(0, 1);
    bool digits = !core.empty();
    for (size_t i = (!core.empty() && core[0] == '-') ? 1 : 0; i < core.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(core[i]))) digits = false;
    if (core == "-") digits = false;
    if (!digits) {
        why = "\"" + piece + "\" is not a whole number";
        return false;
    }
    long long v = 0;
    auto [ptr, ec] = std::from_chars(core.data(), core.data() + core.size(), v);
    if (ec != std::errc() || ptr != core.data() + core.size() || v < INT32_MIN || v > INT32_MAX) {
        why = "\"" + piece + "\" is outside the 32-bit range";
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

std::string cellText(int column, int row) {
    return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") lies outside the 30 x 20 grid";
}

}  // namespace

// --- start-up and the tables ---------------------------------------------------

void RoomController::StartRoomController() {
    m_audio = object().getComponent<eng::AudioSource>();
    if (RNGSeed == 0) {
        eng::SeededRandom clock(eng::random::clockSeed());
        RNGSeed = clock.range(1, 1000);
    }
    rng = eng::SeededRandom(static_cast<uint64_t>(RNGSeed));
    tmp = true;
    Data = object().getComponent<Game>();
    LoadCSV();
}

void RoomController::LoadCSV() {
    const std::string base = eng::io::streamingAssetsPath();
    startCoroutine(OnResponseIDs(base + "/Map1_Raeume.csv"));
    startCoroutine(OnResponseDoors(base + "/Map1_Tueren.csv"));
}

eng::Task RoomController::OnResponseIDs(std::string _path) {
    return Fetch(std::move(_path), &RoomController::RoomIDsLoaded);
}

eng::Task RoomController::OnResponseDoors(std::string _path) {
    return Fetch(std::move(_path), &RoomController::RoomDoorsLoaded);
}

// Waits frame by frame for the request; it is released when the sequence
// ends or is abandoned.
eng::Task RoomController::Fetch(std::string path, void (RoomController::*loaded)(const std::string&)) {
    eng::io::TextRequest request(path);
    do {
        co_await eng::NextFrame();
        request.poll();
    } while (!request.isDone());
    (this->*loaded)(request.text());
    if (loaded == &RoomController::RoomIDsLoaded) showDebugText(debugText, request.text());
}

void RoomController::RoomIDsLoaded(const std::string& _str) {
    RoomIDFile1 = splitKeepEmpty(_str, '\n');
    RoomIDs = true;
}

void RoomController::RoomDoorsLoaded(const std::string& _str) {
    RoomDoorsFile1 = splitKeepEmpty(_str, '\n');
    RoomDoors = true;
}

void RoomController::ReadRoomIds() {
    for (size_t r = 0; r < RoomIDFile1.size(); ++r) {
        const std::string& line = RoomIDFile1[r];
        if (line.empty()) break;
        int c = 0;
        for (const std::string& piece : splitKeepEmpty(line, ',')) {
            int32_t value = 0;
            std::string why;
            if (!parseInt32(piece, value, why)) {
                eng::log::info(kIdError + why);
                continue;
            }
            if (!InsideGrid(c, static_cast<int>(r))) {
                eng::log::info(kIdError + cellText(c, static_cast<int>(r)));
                continue;
            }
            roomIDs[c][r] = value;
            ++c;
        }
    }
}

void RoomController::ReadDoors() {
    for (size_t r = 0; r < RoomDoorsFile1.size(); ++r) {
        const std::string& line = RoomDoorsFile1[r];
        if (line.empty()) break;
        const auto pieces = splitKeepEmpty(line, ',');
        for (size_t c = 0; c < pieces.size(); ++c) {
            const int column = static_cast<int>(c), row = static_cast<int>(r);
            if (!InsideGrid(column, row)) {
                eng::log::info(kDoorError + cellText(column, row));
                break;
            }
            auto room = std::make_shared<Room>();
            map[c][r] = room;
            int32_t value = 0;
            std::string why;
            if (!parseInt32(pieces[c], value, why)) {
                eng::log::info(kDoorError + why);
                break;
            }
            room->DoorMask = value;
        }
    }
}

// --- the build -----------------------------------------------------------------

void RoomController::update() {
    if (!(RoomDoors && RoomIDs && tmp)) return;
    loadMap();
    const int column = (*currRoom)[0], row = (*currRoom)[1];
    const std::shared_ptr<Room> start = InsideGrid(column, row) ? map[column][row] : nullptr;
    if (start && start->dekosetprefab)
        LoadRoom(*start);
    else
        eng::log::error("The start cell (" + std::to_string(column) + ", " + std::to_string(row) +
                        ") has no room to show");
    RoomDoors = false;
    RoomIDs = false;
}

int32_t RoomController::Draw(int32_t n) {
    const int32_t k = rng.below(n);
    ++rndCount;
    return k;
}

void RoomController::KeepLimited(std::vector<std::array<int, 2>>& cells, int keep) {
    for (int i = 0; i < keep; ++i) {
        if (cells.empty()) {
            eng::log::error("The room-id table holds too few cells of a limited kind");
            break;
        }
        // The bound is the count minus one: the last cell is never taken
        // while two or more remain.
        const int32_t k = Draw(static_cast<int32_t>(cells.size()) - 1);
        cells.erase(cells.begin() + k);
    }
    for (const auto& cell : cells) roomIDs[cell[0]][cell[1]] = 1;
}

void RoomController::loadMap() {
    roomIDs = {};
    map = {};
    ReadRoomIds();
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (roomIDs[column][row] <= 0) map[column][row] = std::make_shared<Room>();
    ReadDoors();

    // The cells of each limited id, collected before any is thinned.
    std::array<std::vector<std::array<int, 2>>, kLimitedIds.size()> limited;
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            for (size_t k = 0; k < kLimitedIds.size(); ++k)
                if (roomIDs[column][row] == kLimitedIds[k].first) limited[k].push_back({column, row});
    for (size_t k = 0; k < kLimitedIds.size(); ++k) KeepLimited(limited[k], kLimitedIds[k].second);

    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            const std::shared_ptr<Room>& room = map[column][row];
            if (!room || room->DoorMask == 0) continue;
            std::vector<eng::TemplatePtr> candidates;
            for (const auto& t : SourceFor(roomIDs[column][row]))
                if (t && Fits(MaskOf(t), room->DoorMask)) candidates.push_back(t);
            if (!candidates.empty()) {
                room->dekosetprefab = candidates[static_cast<size_t>(Draw(static_cast<int32_t>(candidates.size())))];
            } else if (auto fixed = FixedRoomIndex(room->DoorMask)) {
                if (*fixed < static_cast<int>(SpezailRooms.size()))
                    room->dekosetprefab = SpezailRooms[static_cast<size_t>(*fixed)];
                else
                    eng::log::error("No fixed room " + std::to_string(*fixed) + " for door value " +
                                    std::to_string(room->DoorMask));
            }
        }
    built_ = true;
}

std::optional<size_t> RoomController::SpecialIndex(int32_t id) {
    if (id >= 2 && id <= 15) return static_cast<size_t>(id - 2);
    if (id == 19) return 14;
    if (id >= 23 && id <= 26) return static_cast<size_t>(id - 23 + 15);
    if (id == 28) return 19;
    return std::nullopt;
}

std::vector<eng::TemplatePtr> RoomController::SourceFor(int32_t id) const {
    if (id == 1) return EmptyDekosets;
    if (id >= 16 && id <= 18) return NPCDekosets;
    if (id >= 20 && id <= 22) return EnemyDekosets;
    if (auto index = SpecialIndex(id); index && *index < SpecialDekosets.size()) return {SpecialDekosets[*index]};
    return {};
}

int32_t RoomController::MaskOf(const eng::TemplatePtr& set) {
    const auto* d = set ? set->root().getComponent<Dekoset>() : nullptr;
    return d ? d->Doormask : 0;
}

bool RoomController::Fits(int32_t t, int32_t m) {
    int counted = 0;
    for (int k = 3; k >= 0; --k) {
        const bool cellHas = (m >> k) == 1;
        if (cellHas) {
            ++counted;
            if (k >= 1) m -= 1 << k;
        }
        const bool templateHas = (t >> k) == 1;
        if (templateHas && k >= 1) t -= 1 << k;
        if (cellHas && !templateHas) return false;
    }
    return counted > 0;
}

std::optional<int> RoomController::FixedRoomIndex(int32_t v) {
    if (v == 20) return 0;
    if (v == 21) return 1;
    if (v >= 24 && v <= 32) return v - 22;
    return std::nullopt;
}

// --- showing rooms ---------------------------------------------------------------

void RoomController::LoadRoom(const Room& _room) {
    if (!_room.dekosetprefab) return;
    if (activeRoom) {
        if (lastRoom) world().destroy(*lastRoom);
        activeRoom->setActive(false);
        lastRoom = activeRoom;
        lastRoomCell_ = activeRoomCell_;
    }
    eng::Object& instance = world().instantiate(*_room.dekosetprefab);
    activeRoom = &instance;
    activeRoomCell_ = currRoom;

    if (auto* d = instance.getComponent<Dekoset>()) {
        auto close = [d](int side) {
            if (!d->Doors[side]) return;
            d->Doors[side]->setActive(false);
            if (d->Walls[side]) d->Walls[side]->setActive(true);
        };
        int32_t m = _room.DoorMask;
        if ((m >> 3) > 0) m -= 8; else close(3);
        if ((m >> 2) > 0) m -= 4; else close(2);
        if ((m >> 1) > 0) m -= 2; else close(1);
        if (m <= 0) close(0);
    }
    instance.setActive(true);
    UpdateAmbience();
}

void RoomController::ReloadRoom() {
    if (activeRoom) activeRoom->setActive(false);
    std::swap(activeRoom, lastRoom);
    std::swap(activeRoomCell_, lastRoomCell_);
    if (activeRoom) activeRoom->setActive(true);
    // Stepping back into a street through the kept room is entering it too.
    UpdateAmbience();
}

void RoomController::UpdateAmbience() {
    if (!m_audio || !activeRoom) return;
    if (activeRoom->compareTag("Street")) {
        if (!m_audio->isPlaying()) m_audio->play();
    } else {
        m_audio->stop();
    }
}

void RoomController::ChangeRoom(int _direction) {
    for (eng::Object* bullet : world().findObjectsWithTag("bullet")) world().destroy(*bullet);

    auto target = std::make_shared<std::vector<int32_t>>(*currRoom);
    switch (_direction) {
        case 1: (*target)[0] += 1; if (lastDirection == 4) UselastRoom = true; break;
        case 2: (*target)[1] += 1; if (lastDirection == 8) UselastRoom = true; break;
        case 4: (*target)[0] -= 1; if (lastDirection == 1) UselastRoom = true; break;
        case 8: (*target)[1] -= 1; if (lastDirection == 2) UselastRoom = true; break;
        default: break;
    }
    lastDirection = _direction;

    // The kept room is reused only if it is the room of the target cell: a
    // refused move in between can leave the codes pointing elsewhere.
    if (UselastRoom && !(lastRoom && lastRoomCell_ && *lastRoomCell_ == *target)) UselastRoom = false;

    if (UselastRoom) {
        currRoom = target;
        UselastRoom = false;
        ReloadRoom();
    } else {
        const int column = (*target)[0], row = (*target)[1];
        const std::shared_ptr<Room> room = InsideGrid(column, row) ? map[column][row] : nullptr;
        if (!room || !room->dekosetprefab) {
            eng::log::info("Fehler");
            return;
        }
        currRoom = target;
        LoadRoom(*room);
    }

    if (player) {
        switch (_direction) {
            case 1: player->setPosition({-3.5f, 0.022f, 0.f}); break;
            case 2: player->setPosition({0.f, 0.022f, 3.5f}); break;
            case 4: player->setPosition({3.5f, 0.022f, 0.f}); break;
            case 8: player->setPosition({0.f, 0.022f, -3.5f}); break;
            default: break;
        }
    }
    if (Data) Data->SaveCurrRoomStats();
}

void RoomController::ApplyGameDataToRoom(eng::Object& R, bool _lastRoom) {
    if (!Data) return;
    auto& w = world();
    const int32_t v = Data->CurrentRoomValue();

    if (boxtmp && !_lastRoom) {
        Data->boxPosition = boxtmp->position();
        if (Data->CurrRoom) Data->CurrRoom->boxPostion = boxtmp->position();
    }
    if (!_lastRoom && BoxPrefab && Data->boxRoom && Data->boxRoom->size() >= 2 &&
        (*Data->boxRoom)[0] == (*currRoom)[0] && (*Data->boxRoom)[1] == (*currRoom)[1] && activeRoom) {
        boxtmp = &w.instantiate(*BoxPrefab, Data->boxPosition, object().rotation(), activeRoom.get());
    }

    if (R.compareTag("NPCRoom")) {
        if (v != 1) return;
        for (eng::Object* npc : w.findObjectsWithTag("NPC")) {
            if (auto* before = npc->getComponent<PosZwillingPWDialogue>()) {
                before->setEnabled(false);
                if (auto* after = npc->getComponent<PosZwillingAfterPW>()) after->setEnabled(true);
            } else {
                npc->setActive(false);
            }
        }
    } else if (R.compareTag("PickUp")) {
        if (v == 1)
            if (eng::Object* item = w.findWithTag("Collectable")) item->setActive(false);
    } else if (R.compareTag("Armor")) {
        if (eng::Object* guard = w.findWithTag("Enemy"); guard && v == 9) guard->setActive(false);
        for (eng::Object* s : w.findObjectsWithTag("Skellet")) {
            if (v == 8) s->setLocalPosition({3.f, 0.015f, -1.5f});
            if (auto* box = s->getComponent<eng::BoxCollider>()) box->setEnabled(true);
        }
    } else if (R.compareTag("EnemyRoom")) {
        std::vector<eng::Object*> opponents = w.findObjectsWithTag("Enemy");
        if (opponents.empty()) opponents = w.findObjectsWithTag("Ball");
        if (opponents.empty()) opponents = w.findObjectsWithTag("Dog");
        if (opponents.empty()) return;
        std::vector<size_t> hide;
        switch (v) {
            case 1: case 2: hide = {0}; break;
            case 3: hide = {0, 1}; break;
            case 4: hide = {2}; break;
            case 5: hide = {0, 2}; break;
            case 6: hide = {1, 2}; break;
            case 7: hide = {0, 1, 2}; break;
            default: break;
        }
        for (size_t i : hide)
            if (i < opponents.size()) opponents[i]->setActive(false);
    }
}
