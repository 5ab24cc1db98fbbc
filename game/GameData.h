#pragma once
// The save record: everything needed to resume a game, stored as an XML
// document in the player's data folder.
#include "game/Items.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// A save document that cannot be read as a GameData record.
class GameDataReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GameData {
    // The arrays and the item list are shared, not copied: a snapshot holds
    // the player's very inventory, and rooms are swapped for new arrays rather
    // than changed in place. A null pointer means "absent" and is saved by
    // leaving the element out, which is not the same as an empty array.
    using IntArray = std::shared_ptr<std::vector<int32_t>>;
    using ItemList = std::shared_ptr<std::vector<Items>>;

    // The opponents one cell has lost, by their names in the room set.
    struct RemovedOpponents {
        int32_t column = 0;
        int32_t row = 0;
        std::vector<std::string> names;
        friend bool operator==(const RemovedOpponents&, const RemovedOpponents&) = default;
    };
    using RemovedList = std::vector<RemovedOpponents>;

    // Story facts the room state values cannot hold: a room's value says only
    // that something happened there, and a later value overwrites it. Stored
    // as one element with a child per fact, which older readers skip.
    struct Facts {
        bool NotepadGiven = false;  // the good twin has handed over her notepad
        bool ArmorPassed = false;   // the armoured bouncer has let the detective pass
        bool InformantPaid = false;  // the informant has taken the money
        // Which opponents fell where: a value counts them, not which. A cell
        // left out (every cell of an older save) goes by its value alone.
        RemovedList OpponentsRemoved;
        friend bool operator==(const Facts&, const Facts&) = default;
    };

    // The detective's casebook: what the case pages, the history of lines and
    // the map show. Its texts come back byte for byte, blanks at either end
    // included. Every count and text has a bound, kept on write and on read.
    struct CaseRecord {
        static constexpr size_t kMaxText = 500;      // bytes of a line or clue; the cast's longest is 290
        static constexpr size_t kMaxName = 80;       // bytes of a name, a set or a kind
        static constexpr size_t kMaxSteps = 32;
        static constexpr size_t kMaxClues = 64;
        static constexpr size_t kMaxPeople = 200;
        static constexpr size_t kMaxEvidence = 16;
        static constexpr size_t kMaxHistory = 500;   // the last lines are kept
        static constexpr size_t kMaxCells = 600;     // the whole grid

        struct Clue {
            std::string who;  // the speaker who said it, or the object it is about
            std::string text;
            friend bool operator==(const Clue&, const Clue&) = default;
        };
        // Whether a character met can still be spoken to.
        enum class Standing { Talks, Gone, Shot, Paid };
        struct Person {
            std::string name;  // as the dialogue panel names them
            int32_t column = 0;
            int32_t row = 0;
            std::string set;  // the room set they stand in
            Standing standing = Standing::Talks;
            friend bool operator==(const Person&, const Person&) = default;
        };
        struct Exhibit {
            std::string kind;  // a story item, by its casebook name (Notebook, Notepad, ...)
            bool used = false;
            friend bool operator==(const Exhibit&, const Exhibit&) = default;
        };
        struct Line {
            std::string who;  // the speaker's name plate, the detective's too
            std::string text;
            bool chosen = false;  // the answer the player picked
            bool heard = false;   // typed before in this case
            friend bool operator==(const Line&, const Line&) = default;
        };
        struct Cell {
            int32_t column = 0;
            int32_t row = 0;
            std::string set;
            int32_t doors = 0;        // the room's door value as seen
            bool opponents = false;   // opponents were met there
            bool people = false;      // someone of the cast stood there when last seen
            friend bool operator==(const Cell&, const Cell&) = default;
        };

        std::vector<std::string> steps;  // the case, one line per step reached
        std::vector<Clue> clues;
        std::vector<Person> people;
        std::vector<Exhibit> evidence;
        std::vector<Line> history;  // oldest first
        std::vector<Cell> map;      // in the order first visited

        // Cuts every list and text to its bound: the oldest history lines go,
        // other lists keep their first entries, a text ends at a whole letter
        // within its bound, and before a NUL.
        void Bound();
        friend bool operator==(const CaseRecord&, const CaseRecord&) = default;
    };
    using Book = std::shared_ptr<CaseRecord>;  // null: the record has no casebook

    // Field order is the element order in the file.
    int32_t randomSeed = 0;
    IntArray rooms;  // 30 x 20 grid, index column * 20 + row
    int32_t HP = 0;
    int32_t currBullets = 0;
    int32_t Money = 0;
    int32_t HealthPacks = 0;
    bool box = false;
    bool SavePassword = false;
    bool BouncerPassword = false;
    bool SaveOpened = false;
    bool PlatteFound = false;
    IntArray boxRoom;  // column, row
    glm::vec3 boxPostion{0.0f};  // sic: the stored element name
    glm::vec3 playerPos{0.0f};
    ItemList inventory;
    IntArray currRoom;  // column, row
    Facts StoryFacts;
    Book Casebook;  // after the story facts; readers that do not know it skip it

    // The largest save file read. A long game's record, casebook and all, is a
    // few megabytes at most; anything larger is refused before it is read.
    static constexpr uintmax_t kMaxFileBytes = uintmax_t{16} << 20;

    // Nothing (and an error log line) when there is no file at `path`, or
    // when the file is well-formed XML whose root is not <GameData>. Throws
    // GameDataReadError when the file is not well-formed, its values are bad
    // or it is larger than kMaxFileBytes.
    static std::optional<GameData> LoadXml(const std::string& path);

    // What a write makes of the file it replaces: the reader decides, or the
    // caller already found it damaged (values no game can reach).
    enum class Previous { AsRead, Damaged };

    // Replaces the file atomically; a good previous save is kept beside it as
    // path + ".bak", an unreadable or damaged one is moved aside to
    // path + ".unreadable". On failure logs the reason, leaves the previous
    // file as it was and returns false.
    bool SaveXml(const std::string& path, Previous previous = Previous::AsRead) const;

    std::string ToXmlString() const;  // throws std::invalid_argument for an unknown item
    static GameData FromXmlString(std::string_view xml);  // throws GameDataReadError

    // Field by field; arrays and items by content, absent only equals absent.
    friend bool operator==(const GameData& a, const GameData& b);
};

// One stored field: its element name and the member holding it. The member's
// type is its value kind: int32_t, bool, IntArray, glm::vec3, ItemList, Facts
// (whose children are bools and a RemovedList) or Book.
template <class T>
struct GameDataField {
    const char* name;
    T GameData::*member;
};

// Every stored field in file order. Writing, reading, comparing and the JSON
// dump all walk this one list; a field added here is added everywhere.
inline constexpr std::tuple kGameDataFields{
    GameDataField<int32_t>{"randomSeed", &GameData::randomSeed},
    GameDataField<GameData::IntArray>{"rooms", &GameData::rooms},
    GameDataField<int32_t>{"HP", &GameData::HP},
    GameDataField<int32_t>{"currBullets", &GameData::currBullets},
    GameDataField<int32_t>{"Money", &GameData::Money},
    GameDataField<int32_t>{"HealthPacks", &GameData::HealthPacks},
    GameDataField<bool>{"box", &GameData::box},
    GameDataField<bool>{"SavePassword", &GameData::SavePassword},
    GameDataField<bool>{"BouncerPassword", &GameData::BouncerPassword},
    GameDataField<bool>{"SaveOpened", &GameData::SaveOpened},
    GameDataField<bool>{"PlatteFound", &GameData::PlatteFound},
    GameDataField<GameData::IntArray>{"boxRoom", &GameData::boxRoom},
    GameDataField<glm::vec3>{"boxPostion", &GameData::boxPostion},
    GameDataField<glm::vec3>{"playerPos", &GameData::playerPos},
    GameDataField<GameData::ItemList>{"inventory", &GameData::inventory},
    GameDataField<GameData::IntArray>{"currRoom", &GameData::currRoom},
    GameDataField<GameData::Facts>{"StoryFacts", &GameData::StoryFacts},
    GameDataField<GameData::Book>{"Casebook", &GameData::Casebook},
};

// The facts of a Facts element, in order: its children's names and members.
inline constexpr std::tuple kStoryFactFields{
    std::pair{"NotepadGiven", &GameData::Facts::NotepadGiven},
    std::pair{"ArmorPassed", &GameData::Facts::ArmorPassed},
    std::pair{"OpponentsRemoved", &GameData::Facts::OpponentsRemoved},
    std::pair{"InformantPaid", &GameData::Facts::InformantPaid},
};

// A name a save gives back as it was: not empty, no NUL, and no white space
// at either end (readers trim a value's text).
bool GameDataKeepsName(std::string_view name);

// A standing's stored name ("TALKS", "GONE", "SHOT", "PAID").
std::string_view CaseStandingName(GameData::CaseRecord::Standing standing);
std::optional<GameData::CaseRecord::Standing> CaseStandingFromName(std::string_view name);

// Calls f(field) for every field of kGameDataFields, in order.
template <class F>
constexpr void ForEachGameDataField(F&& f) {
    std::apply([&](const auto&... field) { (f(field), ...); }, kGameDataFields);
}

// Shortest text that reads back to the same float, without an exponent for
// ordinary magnitudes: 0, 0.25, -3.5, 0.022.
std::string GameDataFloatText(float value);
