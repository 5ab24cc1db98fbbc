#pragma once
// Component kinds of the room data files: a kind's name and the function that
// adds such a component to an object from its JSON settings. Game code adds
// its own kinds (characters, opponents, items) beside the standard ones.
#include <functional>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/render.h"

// A bad setting in a data file. Kind functions say what is wrong; the loader
// puts the file and the object in front.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// References to other objects of the same file, written as object names. A
// kind asks for a name; once the whole hierarchy exists the loader calls
// `assign` with the object of that name, or reports the name as unknown.
class ObjectRefs {
public:
    virtual ~ObjectRefs() = default;
    virtual void request(const std::string& name, const std::string& field,
                         std::function<void(eng::Object&)> assign) = 0;
};

// The settings of one component: typed reads with defaults, each failing
// with the field's name. finish() rejects fields nobody read, so a typo is
// an error rather than a silent default.
class ComponentSettings {
public:
    ComponentSettings(const nlohmann::json& json, std::string kind);

    bool has(const char* key) const;
    float number(const char* key, float fallback);
    // A number within [low, high].
    float number(const char* key, float fallback, float low, float high);
    int integer(const char* key, int fallback, int low, int high);
    bool flag(const char* key, bool fallback);
    std::string text(const char* key, const std::string& fallback);
    // [x, y, z]; with `uniform` a single number n stands for [n, n, n].
    eng::Vec3 vec3(const char* key, eng::Vec3 fallback, bool uniform = false);
    // "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] with parts in 0..1.
    eng::Color color(const char* key, eng::Color fallback);
    // One of `names` (the value's index), for enumerations.
    int choice(const char* key, std::span<const std::string_view> names, int fallback);
    // The raw value, marked as read; null when absent.
    const nlohmann::json* raw(const char* key);

    void finish() const;
    [[noreturn]] void fail(const std::string& key, const std::string& why) const;
    const std::string& kind() const { return kind_; }

private:
    const nlohmann::json* find(const char* key);
    const nlohmann::json& json_;
    std::string kind_;
    std::set<std::string> read_;
};

using AddComponentFn = std::function<void(eng::Object&, ComponentSettings&, ObjectRefs&)>;

class ComponentRegistry {
public:
    // Adds or replaces a kind.
    void add(std::string kind, AddComponentFn fn);
    bool has(std::string_view kind) const { return kinds_.find(kind) != kinds_.end(); }
    std::vector<std::string> kinds() const;

    // Adds the component described by `json` (an object with "kind") to
    // `object`. Throws ContentError for an unknown kind or a bad setting.
    void addTo(eng::Object& object, const nlohmann::json& json, ObjectRefs& refs) const;

    // MeshRenderer (its shape one of eng::kShapeNames, its material one of
    // eng::kMaterials), Light, BoxCollider, SphereCollider, CapsuleCollider,
    // Rigidbody, Dekoset, Patroll, the newer opponents (PatrollingEnemy,
    // NavMovement, DogController, DogPose, BouncingDog, BallBouncing,
    // Enemy_Patrouling, EnemyController, EnemyStabbing) and WalkAnimation,
    // collectable (Name, taken), MovableBox, the
    // cast's classes by their own names (ActiveDialogue, portrait, dialogues;
    // a bouncer's blocks), informantDeath, negZw and skelett, the small scene
    // behaviours (RotateMe, Drag, DragRotate, TestCamera, TestScript with the
    // sound it repeats as "clip", TestAnimationScript, InputTest with its
    // items by object name, LoadingUIScript, CommandLineInterpreter). Any kind
    // takes "enabled": false to start disabled.
    // Shared by every loader; add game kinds once at start-up.
    static ComponentRegistry& standard();

private:
    std::map<std::string, AddComponentFn, std::less<>> kinds_;
};

// The object's position in its hierarchy for messages: "Bar/Counter/Top".
std::string objectPath(const eng::Object& object);
