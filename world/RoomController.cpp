#include "world/RoomController.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "dialogue/Cast.h"
#include "dialogue/riddleController.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/io/request.h"
#include "engine/nav/nav_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/DebugLabel.h"
#include "game/Game.h"
#include "game/GameData.h"
#include "game/RoomState.h"
#include "player/bulletScript.h"
#include "world/Dekoset.h"
#include "world/Direction.h"
#include "world/MapTable.h"
#include "world/RoomTrace.h"

// --- start-up and the tables ---------------------------------------------------

void RoomController::SaveState(GameData& data) const {
    data.randomSeed = RNGSeed;
    data.currRoom = currRoom;
}

void RoomController::LoadState(const GameData& data) {
    RNGSeed = data.randomSeed;
    if (UsableCell(data.currRoom))
        currRoom = data.currRoom;
    else
        eng::log::error("The saved current cell is missing or outside the map; using the start cell");
}

void RoomController::StartRoomController() {
    m_audio = object().getComponent<eng::AudioSource>();
    RNGSeed = mapbuild::seedOrFresh(RNGSeed);
    rng = eng::SeededRandom(static_cast<uint64_t>(RNGSeed));
    tmp = true;
    Data = object().getComponent<Game>();
    LoadCSV();
}

void RoomController::LoadCSV() {
    const std::string base = eng::io::streamingAssetsPath();
    startCoroutine(OnResponseIDs(base + "/" + maptable::kRoomIdsFile));
    startCoroutine(OnResponseDoors(base + "/" + maptable::kDoorsFile));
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
    eng::io::TextRequest request(path, world().requestsCompleteOnFirstPoll(), maptable::kMostTableBytes);
    do {
        co_await eng::NextFrame();
        request.poll();
    } while (!request.isDone());
    if (!request.error().empty())
        eng::log::problem(eng::log::Channel::Error, "Cannot read a map table: " + request.error());
    (this->*loaded)(request.text());
    if (loaded == &RoomController::RoomIDsLoaded) showDebugText(debugText, request.text());
}

void RoomController::RoomIDsLoaded(const std::string& _str) {
    RoomIDFile1 = maptable::splitLines(_str);
    RoomIDs = true;
}

void RoomController::RoomDoorsLoaded(const std::string& _str) {
    RoomDoorsFile1 = maptable::splitLines(_str);
    RoomDoors = true;
}

// --- the build -----------------------------------------------------------------

void RoomController::update() {
    if (!(RoomDoors && RoomIDs && tmp)) {
        // Idle time once the map stands: one set's copy a frame, its bake on a worker.
        if (built_) BakeNextWalkableMeshAhead();
        return;
    }
    loadMap();
    if (auto* t = eng::traceOf(world()))
        t->emit("start", {{"seed", RNGSeed}, {"continued", Data && Data->gameData != nullptr}});
    const int column = (*currRoom)[0], row = (*currRoom)[1];
    const std::shared_ptr<Room> start = InsideGrid(column, row) ? map[column][row] : nullptr;
    if (start && start->dekosetprefab) {
        LoadRoom(*start);
        NoteRoomShown();
    } else
        eng::log::error("The start cell (" + std::to_string(column) + ", " + std::to_string(row) +
                        ") has no room to show");
    RoomDoors = false;
    RoomIDs = false;
}

void RoomController::loadMap() {
    const mapbuild::Sets sets{EmptyDekosets, EnemyDekosets, SpecialDekosets, NPCDekosets, SpezailRooms};
    mapbuild::Built built = mapbuild::build(RoomIDFile1, RoomDoorsFile1, sets, rng);
    roomIDs = built.roomIDs;
    map = std::move(built.map);
    rndCount += built.draws;
    built_ = true;
    QueueWalkableMeshesAhead();
}

// --- showing rooms ---------------------------------------------------------------

namespace {

using StepClock = std::chrono::steady_clock;

double msSince(StepClock::time_point& since) {
    const StepClock::time_point now = StepClock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - since).count();
    since = now;
    return ms;
}

}  // namespace

void RoomController::LoadRoom(const Room& _room) {
    if (!_room.dekosetprefab) return;
    if (roomTraceDoor_) TraceRoom();
    if (activeRoom) {
        if (lastRoom) world().destroy(*lastRoom);
        activeRoom->setActive(false);
        lastRoom = activeRoom;
        lastRoomCell_ = activeRoomCell_;
    }
    auto clock = StepClock::now();
    eng::Object& instance = world().instantiate(*_room.dekosetprefab);
    activeRoom = &instance;
    activeRoomCell_ = currRoom;
    lastChangeSteps.instance = msSince(clock);

    WallUp(instance, _room.DoorMask);
    lastChangeSteps.walling = msSince(clock);
    BuildWalkableMesh(instance, _room);
    lastChangeSteps.navMesh = msSince(clock);
    UpdateAmbience();
    // Traced once the fresh room has first run and reapplied its state
    // (its Dekoset calls RoomStateApplied); a room without one, at once.
    if (eng::traceOf(world())) {
        roomTraceDoor_ = lastDirection;
        if (RoomStateReapplied()) TraceRoom();
    }
}

void RoomController::ReloadRoom() {
    if (roomTraceDoor_) TraceRoom();
    if (activeRoom) activeRoom->setActive(false);
    std::swap(activeRoom, lastRoom);
    std::swap(activeRoomCell_, lastRoomCell_);
    if (activeRoom) activeRoom->setActive(true);
    // Stepping back into a street through the kept room is entering it too.
    UpdateAmbience();
    // Showing the kept room has reapplied its state (its Dekoset's enable).
    TraceRoom();
}

bool RoomController::MovesWithoutABody(const eng::Object& o) {
    return o.compareTag("Enemy") || o.compareTag("Dog") || o.compareTag("Ball") || o.compareTag("Skellet");
}

void RoomController::WallUp(eng::Object& instance, int32_t doorMask) {
    if (auto* d = instance.getComponent<Dekoset>()) {
        auto close = [d](int side) {
            if (!d->Doors[side]) return;
            d->Doors[side]->setActive(false);
            if (d->Walls[side]) d->Walls[side]->setActive(true);
        };
        // Sides 3, 2, 1 by shifting, side 0 by what is left: a fixed-room
        // value (20 to 32) closes none.
        int32_t m = doorMask;
        for (int side = 3; side >= 1; --side) {
            if ((m >> side) > 0)
                m -= Direction::fromSide(side)->door();
            else
                close(side);
        }
        if (m <= 0) close(0);
    }
    instance.setActive(true);
}

eng::NavSurface& RoomController::WalkableSurface(eng::Object& room) {
    auto* surface = room.getComponent<eng::NavSurface>();
    if (!surface) {
        surface = &room.addComponent<eng::NavSurface>();
        surface->leaveOut = &RoomController::MovesWithoutABody;
    }
    return *surface;
}

eng::NavGeometry RoomController::FreshWalkableGeometry(const eng::Template& set, int32_t doorMask) {
    // A scene of its own: the copy's hooks draw from its generator and find
    // nothing of the game's, and the game's scene never sees the copy.
    eng::World scratch;
    eng::Object& room = scratch.instantiate(set);
    WallUp(room, doorMask);
    return WalkableSurface(room).gather();
}

void RoomController::QueueWalkableMeshesAhead() {
    meshesAhead_.clear();
    // Backwards, so that popping from the back takes them in the map's order;
    // a set and door value met again is skipped when its turn comes.
    for (int c = kColumns - 1; c >= 0; --c)
        for (int r = kRows - 1; r >= 0; --r) {
            const std::shared_ptr<Room>& cell = map[c][r];
            if (!cell || !cell->dekosetprefab || !eng::NavSurface::HasAgents(cell->dekosetprefab->root())) continue;
            meshesAhead_.push_back({cell->dekosetprefab, cell->DoorMask});
        }
}

bool RoomController::BakeNextWalkableMeshAhead() {
    while (!meshesAhead_.empty()) {
        const MeshKey key = meshesAhead_.back();
        meshesAhead_.pop_back();
        if (walkableMeshes_.count(key) || bakingAhead_.count(key)) continue;  // a visit came first
        bakingAhead_[key] = std::make_shared<eng::NavBake>(FreshWalkableGeometry(*key.first, key.second));
        return true;
    }
    return false;
}

void RoomController::FinishWalkableMeshesAhead() {
    for (auto& [key, bake] : bakingAhead_) walkableMeshes_[key] = bake->take();
    bakingAhead_.clear();
}

void RoomController::ForgetWalkableMeshes() {
    walkableMeshes_.clear();
    bakingAhead_.clear();
    meshesAhead_.clear();
}

// Rooms with walkers get their mesh once the doors are walled up. A fresh
// instance stands as its set and its walled doors make it (what it first
// runs into, the recorded state and the box, comes after), so the mesh of
// the first visit serves every later one of the same set and door value.
void RoomController::BuildWalkableMesh(eng::Object& room, const Room& cell) {
    if (!eng::NavSurface::HasAgents(room)) return;
    eng::NavSurface* surface = &WalkableSurface(room);
    const MeshKey key{cell.dekosetprefab, cell.DoorMask};
    std::shared_ptr<eng::NavMesh>& baked = walkableMeshes_[key];
    if (auto ahead = bakingAhead_.find(key); !baked && ahead != bakingAhead_.end()) {
        // Null when it found no floor: then the bake below says so.
        baked = ahead->second->take();
        bakingAhead_.erase(ahead);
    }
    if (baked) return surface->use(baked);
    if (surface->build())
        baked = surface->sharedMesh();
    else
        eng::log::error("Room \"" + room.name() + "\" has no walkable floor for its walkers");
}

bool RoomController::RoomStateReapplied() const {
    const auto* d = activeRoom ? activeRoom->getComponent<Dekoset>() : nullptr;
    return !d || d->started() || !d->isActiveAndEnabled();
}

void RoomController::TraceRoom() {
    const int32_t door = roomTraceDoor_.value_or(lastDirection);
    roomTraceDoor_.reset();
    if (!activeRoom || !activeRoomCell_) return;
    if (auto* t = eng::traceOf(world())) t->emit("room", roomTraceMembers(*activeRoom, *activeRoomCell_, door));
}

void RoomController::UpdateAmbience() {
    if (!m_audio || !activeRoom) return;
    if (activeRoom->compareTag(RoomTag::Street)) {
        if (!m_audio->isPlaying()) m_audio->play();
    } else {
        m_audio->stop();
    }
}

void RoomController::ChangeRoom(int _direction) {
    // Hidden ones too: a character a bullet hit hides it rather than destroying it.
    for (eng::Object* o : world().allObjects())
        if (o->compareTag("bullet")) bulletScript::Discard(*o);

    // Any other value than a door code leaves the target on the current cell.
    auto target = std::make_shared<std::vector<int32_t>>(*currRoom);
    const std::optional<Direction> way = Direction::fromDoor(_direction);
    if (way) {
        (*target)[0] += way->step().column;
        (*target)[1] += way->step().row;
        if (lastDirection == way->opposite().door()) UselastRoom = true;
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

    if (player && way) player->setPosition(way->arrival());
    NoteRoomShown();  // before the snapshot, which carries the map
    auto clock = StepClock::now();
    if (Data) Data->SaveCurrRoomStats();
    lastChangeSteps.snapshot = msSince(clock);
}

eng::TemplatePtr RoomController::SetNamed(std::string_view name) const {
    for (const auto* list : {&EmptyDekosets, &EnemyDekosets, &SpecialDekosets, &NPCDekosets, &SpezailRooms})
        for (const eng::TemplatePtr& set : *list)
            if (set && set->name() == name) return set;
    return nullptr;
}

void RoomController::NoteRoomShown() {
    if (!Data || !activeRoom || !UsableCell(currRoom)) return;
    const std::shared_ptr<Room>& room = map[(*currRoom)[0]][(*currRoom)[1]];
    Data->NoteRoomShown(activeRoom->name(), room ? room->DoorMask : 0, activeRoom->compareTag(RoomTag::EnemyRoom));
    // A fresh room is seen once its state is applied, when it first runs.
    if (RoomStateReapplied()) NotePeopleSeen();
}

namespace {

// Someone of the cast: the talking objects (notebook, record, safe,
// gramophone) are no people, and a character hidden or silenced is not there.
bool holdsPeople(const eng::Object& o) {
    if (!o.activeInHierarchy()) return false;
    for (const DialogueTrigger* t : o.getComponents<DialogueTrigger>())
        if (t->isActiveAndEnabled() && t->PortraitKind() != "portrait_object") return true;
    for (const eng::Object* child : o.children())
        if (holdsPeople(*child)) return true;
    return false;
}

}  // namespace

void RoomController::NotePeopleSeen() {
    if (!Data || !activeRoom || !UsableCell(currRoom) || !activeRoomCell_ || *activeRoomCell_ != *currRoom) return;
    Data->NotePeopleSeen(holdsPeople(*activeRoom));
}

void RoomController::ApplyGameDataToRoom(eng::Object& R, bool _lastRoom) {
    auto clock = StepClock::now();
    ReapplyRoomState(R, _lastRoom);
    if (!_lastRoom) lastChangeSteps.reapplication = msSince(clock);
}

void RoomController::ReapplyRoomState(eng::Object& R, bool _lastRoom) {
    if (!Data) return;
    auto& w = world();
    const int32_t v = Data->CurrentRoomValue();

    if (boxtmp && !_lastRoom) Data->KeepBoxPosition(boxtmp->position());
    if (!_lastRoom && BoxPrefab && Data->boxRoom && Data->boxRoom->size() >= 2 &&
        (*Data->boxRoom)[0] == (*currRoom)[0] && (*Data->boxRoom)[1] == (*currRoom)[1] && activeRoom) {
        boxtmp = &w.instantiate(*BoxPrefab, Data->boxPosition, object().rotation(), activeRoom.get());
    }
    // The start room takes back its box and nothing else of its record.
    if (R.compareTag(RoomTag::StartRoom)) return;
    // An opened safe is no room's value but the riddle's, which a fresh
    // instance of its room would forget.
    if (Data->riddle && Data->riddle->SaveOpened)
        for (SaveDialogue* locked : w.findObjectsOfType<SaveDialogue>()) ShowSafeOpened(locked->object());

    if (R.compareTag(RoomTag::NPCRoom)) {
        // Taken also stands for a shot character, so the notepad twin's form
        // follows the hand-over's own fact; the others of the room go by the value.
        for (eng::Object* npc : w.findObjectsWithTag("NPC")) {
            if (auto* before = npc->getComponent<PosZwillingPWDialogue>()) {
                if (Data->NotepadGiven) before->SwitchToAfterForm();
                continue;
            }
            // A paid informant speaks in his paid form, whichever instance shows him.
            if (auto* asking = npc->getComponent<InfromantDialogue>(); asking && Data->InformantPaid) {
                asking->setEnabled(false);
                if (auto* paid = npc->getComponent<InformantDialogueMoney>()) paid->setEnabled(true);
            }
            if (v == RoomState::Taken) npc->setActive(false);
        }
    } else if (R.compareTag(RoomTag::PickUp)) {
        if (v == RoomState::Taken)
            if (eng::Object* item = w.findWithTag("Collectable")) item->setActive(false);
    } else if (R.compareTag(RoomTag::Armor)) {
        // A skeleton's hit in the same room overwrites the pass: the fact stays.
        if (eng::Object* guard = w.findWithTag("Enemy");
            guard && (v == RoomState::ArmouredBouncerPassed || Data->ArmorPassed))
            guard->setActive(false);
        for (eng::Object* s : w.findObjectsWithTag("Skellet")) {
            if (v == RoomState::SkeletonHit) s->setLocalPosition(kSkeletonHitSpot);
            if (auto* box = s->getComponent<eng::BoxCollider>()) box->setEnabled(true);
        }
    } else if (R.compareTag(RoomTag::EnemyRoom)) {
        // The kept room shows its opponents as they were left, dead bodies
        // included: hiding "the first" again could hide a living guard.
        if (_lastRoom) return;
        // Where the cell kept who fell, exactly those stay away, of any kind.
        if (const std::vector<std::string>* gone = Data->OpponentsRemovedHere()) {
            for (std::string_view tag : {"Enemy", "Ball", "Dog"})
                for (eng::Object* o : w.findObjectsWithTag(tag))
                    if (std::find(gone->begin(), gone->end(), o->name()) != gone->end()) o->setActive(false);
            return;
        }
        std::vector<eng::Object*> opponents = w.findObjectsWithTag("Enemy");
        if (opponents.empty()) opponents = w.findObjectsWithTag("Ball");
        if (opponents.empty()) opponents = w.findObjectsWithTag("Dog");
        if (opponents.empty()) return;
        // 4 to 7, which no play writes but a save may hold, read as bits of the first three.
        std::vector<size_t> hide;
        switch (v) {
            case RoomState::Taken: case RoomState::OneOpponentRemoved: hide = {0}; break;
            case RoomState::TwoOpponentsRemoved: hide = {0, 1}; break;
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
