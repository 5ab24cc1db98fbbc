/*
 * Turns the JSON description of a component into a live component on an object.
 * ComponentRegistry::addTo looks up the "kind", wraps the JSON in a ComponentSettings and calls
 * the adder registered for that kind. The adder creates the component first and reads each setting
 * with the component's current value as the fallback, so defaults live in the component classes.
 * Names of other objects go to ObjectRefs with a callback that fills the slot. Reading a key also
 * records it, so the closing finish() can refuse misspelt or unknown keys; bad content ends in a
 * ContentError that names the kind.
 */
#include "content/component_registry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "content/map_check.h"
#include "content/sounds.h"
#include "dialogue/Cast.h"
#include "dialogue/StoryActors.h"
#include "ui/Pictures.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "opponents/DogController.h"
#include "opponents/DogPose.h"
#include "opponents/Enemy_Patrouling.h"
#include "opponents/GuardPose.h"
#include "opponents/Patroll.h"
#include "opponents/PatrollingEnemy.h"
#include "player/ItemGlint.h"
#include "player/MovableBox.h"
#include "player/WalkAnimation.h"
#include "player/collectable.h"
#include "ui/DevelopmentAids.h"
#include "ui/Drag.h"
#include "ui/DragRotate.h"
#include "ui/RotateMe.h"
#include "world/Dekoset.h"

using nlohmann::json;

namespace {

// Words for error messages. The default case takes whole, unsigned and fractional numbers alike,
// which JSON authors do not tell apart.
std::string typeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a true/false value";
        case json::value_t::string:
            return "text";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

// A template so that it takes lists of std::string and of std::string_view. The separator goes in
// front of each name but the first: "Gun", "Money" gives "Gun, Money".
template <class Names>
std::string joined(const Names& names) {
    std::string out;
    for (const auto& n : names) (out += out.empty() ? "" : ", ") += n;
    return out;
}

// The cast matters: isxdigit is undefined for a negative char, which a non-ASCII byte can be. An
// empty string passes, so the caller checks the length itself.
bool hexDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// --- settings ---------------------------------------------------------------------

ComponentSettings::ComponentSettings(const json& j, std::string kind) : json_(j), kind_(std::move(kind)) {
    // addTo reads "kind" from the JSON directly, so it is marked here; otherwise finish() would
    // refuse it in every component.
    read_.insert("kind");
}

// The readers go through here, which is what marks a key as known. The mark is set even when the
// key is absent. On JSON that is not an object the search finds nothing, so the readers return
// fallbacks until finish() refuses it.
const json* ComponentSettings::find(const char* key) {
    read_.insert(key);
    auto it = json_.find(key);
    return it == json_.end() ? nullptr : &*it;
}

// Does not mark the key as read: a key that is tested with this and not fetched is still refused
// by finish().
bool ComponentSettings::has(const char* key) const { return json_.contains(key); }

// Treats an explicit null like a missing key, unlike the typed readers, which refuse null as a
// wrong type. The caller has to check the type of what it gets.
const json* ComponentSettings::raw(const char* key) {
    const json* v = find(key);
    return v && !v->is_null() ? v : nullptr;
}

// Throws in every case, so code after a call to it can rely on the condition it tested.
void ComponentSettings::fail(const std::string& key, const std::string& why) const {
    throw ContentError(kind_ + ": \"" + key + "\" " + why);
}

float ComponentSettings::number(const char* key, float fallback) {
    const json* v = find(key);
    if (!v) return fallback;
    if (!v->is_number()) fail(key, "wants a number, not " + typeName(*v));
    const double d = v->get<double>();
    if (!std::isfinite(d)) fail(key, "is not a finite number");
    return static_cast<float>(d);
}

// Both ends belong to the range, so an adder that cannot use 0 either starts the range above it or
// tests for it afterwards. The fallback is checked too: a component's default outside the range
// fails even when the key is absent. The range is put in a json list so that the message shows it
// as a pair in brackets.
float ComponentSettings::number(const char* key, float fallback, float low, float high) {
    const float f = number(key, fallback);
    if (f < low || f > high) {
        json range = {low, high};
        fail(key, "is " + json(f).dump() + ", outside " + range.dump());
    }
    return f;
}

// Accepts 3 but not 3.0, which JSON holds as a fraction. The value is compared as a long long,
// before narrowing, so that a large number is reported instead of wrapped into range. An absent
// key returns the fallback without a range check.
int ComponentSettings::integer(const char* key, int fallback, int low, int high) {
    const json* v = find(key);
    if (!v) return fallback;
    if (!v->is_number_integer()) fail(key, "wants a whole number, not " + typeName(*v));
    const long long n = v->get<long long>();
    if (n < low || n > high)
        fail(key, "is " + std::to_string(n) + ", outside " + std::to_string(low) + " .. " + std::to_string(high));
    return static_cast<int>(n);
}

bool ComponentSettings::flag(const char* key, bool fallback) {
    const json* v = find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(key, "wants true or false, not " + typeName(*v));
    return v->get<bool>();
}

std::string ComponentSettings::text(const char* key, const std::string& fallback) {
    const json* v = find(key);
    if (!v) return fallback;
    if (!v->is_string()) fail(key, "wants text, not " + typeName(*v));
    return v->get<std::string>();
}

// With uniform set, a single number fills all three axes: 2 becomes (2, 2, 2). Without it a lone
// number is an error, since one value makes no sense for a position.
eng::Vec3 ComponentSettings::vec3(const char* key, eng::Vec3 fallback, bool uniform) {
    const json* v = find(key);
    if (!v) return fallback;
    if (uniform && v->is_number()) {
        const float n = v->get<float>();
        return {n, n, n};
    }
    if (!v->is_array() || v->size() != 3 ||
        !std::all_of(v->begin(), v->end(), [](const json& e) { return e.is_number(); }))
        fail(key, uniform ? "wants [x, y, z] or one number" : "wants [x, y, z]");
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

eng::Color ComponentSettings::color(const char* key, eng::Color fallback) {
    const json* v = find(key);
    if (!v) return fallback;
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
        const std::string digits = s.size() > 1 ? s.substr(1) : "";
        // The empty test has to come before s[0] is looked at. The digits are checked here because
        // strtol would not complain: it stops quietly at the first character it cannot use and
        // accepts signs and spaces.
        if (s.empty() || s[0] != '#' || (digits.size() != 6 && digits.size() != 8) || !hexDigits(digits))
            fail(key, "wants \"#rrggbb\" or \"#rrggbbaa\", not \"" + s + "\"");
        // The index counts in digits, without the leading '#'. "#ff8000" gives 255/255 = 1,
        // 128/255 = about 0.5 and 0/255 = 0, with alpha 1 because there are six digits.
        auto part = [&](size_t i) {
            return static_cast<float>(std::strtol(digits.substr(i, 2).c_str(), nullptr, 16)) / 255.f;
        };
        return {part(0), part(2), part(4), digits.size() == 8 ? part(6) : 1.f};
    }
    // The list form takes parts from 0 to 1, so a color written as [255, 128, 0] is refused here,
    // not clamped.
    const bool parts =
        v->is_array() && (v->size() == 3 || v->size() == 4) && std::all_of(v->begin(), v->end(), [](const json& e) {
            return e.is_number() && e.get<double>() >= 0.0 && e.get<double>() <= 1.0;
        });
    if (!parts) fail(key, "wants \"#rrggbb\" or [r, g, b(, a)] with parts from 0 to 1");
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(),
            v->size() == 4 ? (*v)[3].get<float>() : 1.f};
}

// Returns the position in names, which callers cast to an enum or use to index the same list, so
// the order of names is part of the contract. The fallback is returned unchecked, which lets
// callers pass -1 to learn that the key was absent. A wrong type and an unknown name share one
// message; fail() throws, so no return follows it.
int ComponentSettings::choice(const char* key, std::span<const std::string_view> names, int fallback) {
    const json* v = find(key);
    if (!v) return fallback;
    if (v->is_string()) {
        auto it = std::find(names.begin(), names.end(), v->get<std::string>());
        if (it != names.end()) return static_cast<int>(it - names.begin());
    }
    fail(key, "wants one of " + joined(names) + ", not " + v->dump());
}

// Has to run after the adder has made its reads, because a key counts as known once something has
// asked for it. It looks at the top level alone; nested objects need their own check, as in
// authoredStage.
void ComponentSettings::finish() const {
    if (!json_.is_object()) throw ContentError(kind_ + ": the settings must be an object");
    for (auto it = json_.begin(); it != json_.end(); ++it)
        if (!read_.count(it.key())) throw ContentError(kind_ + ": \"" + it.key() + "\" is not a setting of " + kind_);
}

// --- the registry -------------------------------------------------------------------

void ComponentRegistry::add(std::string kind, AddComponentFn fn) { kinds_[std::move(kind)] = std::move(fn); }

std::vector<std::string> ComponentRegistry::kinds() const {
    std::vector<std::string> out;
    for (const auto& [name, fn] : kinds_) out.push_back(name);
    return out;
}

// The order matters: "enabled" is read before the adder runs, and finish() comes after it. An
// error can surface when components are already attached, so a ContentError may leave the object
// partly built.
void ComponentRegistry::addTo(eng::Object& object, const json& j, ObjectRefs& refs) const {
    if (!j.is_object()) throw ContentError("a component must be an object with a \"kind\", not " + typeName(j));
    auto k = j.find("kind");
    if (k == j.end() || !k->is_string()) throw ContentError("a component without a \"kind\" name");
    const std::string kind = k->get<std::string>();
    auto it = kinds_.find(kind);
    if (it == kinds_.end())
        throw ContentError("unknown component kind \"" + kind + "\" (known: " + joined(kinds()) + ")");
    ComponentSettings settings(j, kind);
    // Any kind may start disabled; it is the first component the kind adds.
    const bool enabled = settings.flag("enabled", true);
    // If the object holds 3 components and the kind adds a main one and two helpers, they land at
    // 3, 4 and 5, and index 3 is the one switched off. An adder must therefore create its main
    // component before its helpers.
    const size_t before = object.components().size();
    it->second(object, settings, refs);
    settings.finish();
    if (!enabled && object.components().size() > before) object.components()[before]->setEnabled(false);
}

std::string objectPath(const eng::Object& object) {
    // The root is the file itself; paths start below it.
    std::string path;
    // Walks upwards and puts each name in front, stopping at the object without a parent. For root
    // > Desk > Drawer the path grows from "Drawer" to "Desk/Drawer"; the root itself gives
    // "(root)".
    for (const eng::Object* o = &object; o && o->parent(); o = o->parent())
        path = (o->name().empty() ? std::string("(unnamed)") : o->name()) + (path.empty() ? "" : "/" + path);
    return path.empty() ? "(root)" : path;
}

// --- the standard kinds ---------------------------------------------------------------

namespace {

constexpr float kBig = 1e4f;

void colliderCommon(eng::Collider& c, ComponentSettings& s) {
    c.isTrigger = s.flag("isTrigger", c.isTrigger);
    c.center = s.vec3("center", c.center);
    c.friction = s.number("friction", c.friction, 0.f, kBig);
    c.bounciness = s.number("bounciness", c.bounciness, 0.f, 1.f);
}

// The test covers the fallback as well as the authored value, and one flat axis is enough to
// refuse: [1, 0, 1] fails.
eng::Vec3 positiveSize(ComponentSettings& s, const char* key, eng::Vec3 fallback) {
    const eng::Vec3 v = s.vec3(key, fallback, true);
    if (v.x <= 0.f || v.y <= 0.f || v.z <= 0.f) s.fail(key, "must be above 0 on every axis");
    return v;
}

void addMeshRenderer(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& m = o.addComponent<eng::MeshRenderer>();
    // The name's position is cast to the enum, so kShapeNames has to keep the order of eng::Shape.
    m.shape = static_cast<eng::Shape>(s.choice("shape", eng::kShapeNames, static_cast<int>(m.shape)));
    m.size = positiveSize(s, "size", m.size);
    m.offset = s.vec3("offset", m.offset);
    m.color = s.color("color", m.color);
    const auto& materials = eng::kMaterials;
    // choice() works with positions, so the default material's name is first turned into one. That
    // default has to be listed in kMaterials: for a name that is not, the position would be one
    // past the end.
    const auto current = std::find(materials.begin(), materials.end(), m.material) - materials.begin();
    m.material = materials[static_cast<size_t>(s.choice("material", materials, static_cast<int>(current)))];
    m.emissive = s.number("emissive", m.emissive, 0.f, 1.f);
    m.castShadows = s.flag("castShadows", m.castShadows);
}

void addLight(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& l = o.addComponent<eng::Light>();
    // In the order of eng::LightKind, as the position is cast to it. The key is "type" because
    // "kind" already names the component.
    static constexpr std::array<std::string_view, 3> types = {"point", "spot", "directional"};
    l.kind = static_cast<eng::LightKind>(s.choice("type", types, static_cast<int>(l.kind)));
    l.color = s.color("color", l.color);
    l.intensity = s.number("intensity", l.intensity, 0.f, 100.f);
    l.range = s.number("range", l.range, 0.01f, kBig);
    l.spotAngle = s.number("spotAngle", l.spotAngle, 1.f, 179.f);
}

void addBoxCollider(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& c = o.addComponent<eng::BoxCollider>();
    c.size = positiveSize(s, "size", c.size);
    colliderCommon(c, s);
}

void addSphereCollider(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& c = o.addComponent<eng::SphereCollider>();
    c.radius = s.number("radius", c.radius, 0.001f, kBig);
    colliderCommon(c, s);
}

void addCapsuleCollider(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& c = o.addComponent<eng::CapsuleCollider>();
    c.radius = s.number("radius", c.radius, 0.001f, kBig);
    c.height = s.number("height", c.height, 0.001f, kBig);
    // Checked once both values are in, so a radius set alone is held against the default height. A
    // radius of 0.4 needs a height of at least 0.8.
    if (c.height < 2.f * c.radius) s.fail("height", "must be at least twice the radius (it includes both ends)");
    colliderCommon(c, s);
}

uint32_t constraintBits(ComponentSettings& s) {
    static const std::vector<std::pair<std::string, uint32_t>> names = {{"FreezePositionX", eng::FreezePositionX},
                                                                        {"FreezePositionY", eng::FreezePositionY},
                                                                        {"FreezePositionZ", eng::FreezePositionZ},
                                                                        {"FreezeRotationX", eng::FreezeRotationX},
                                                                        {"FreezeRotationY", eng::FreezeRotationY},
                                                                        {"FreezeRotationZ", eng::FreezeRotationZ},
                                                                        {"FreezePosition", eng::FreezePosition},
                                                                        {"FreezeRotation", eng::FreezeRotation},
                                                                        {"FreezeAll", eng::FreezeAll}};
    // An absent key and null both mean no constraints, and so does an empty list.
    const json* v = s.raw("constraints");
    if (!v) return eng::FreezeNone;
    if (!v->is_array()) s.fail("constraints", "wants a list of names such as \"FreezeRotation\"");
    uint32_t bits = eng::FreezeNone;
    for (const json& e : *v) {
        // The string test comes first because get<std::string>() throws the JSON library's own
        // error on another type, which would lose the kind and key that fail() reports.
        auto it = std::find_if(names.begin(), names.end(),
                               [&](const auto& n) { return e.is_string() && e.get<std::string>() == n.first; });
        if (it == names.end()) {
            std::vector<std::string> known;
            for (const auto& n : names) known.push_back(n.first);
            s.fail("constraints", "has " + e.dump() + "; known are " + joined(known));
        }
        // Names combine by OR, so the order does not matter and a name that repeats or overlaps
        // another changes nothing.
        bits |= it->second;
    }
    return bits;
}

void addRigidbody(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& b = o.addComponent<eng::Rigidbody>();
    b.mass = s.number("mass", b.mass, 0.f, kBig);
    b.isKinematic = s.flag("isKinematic", b.isKinematic);
    b.useGravity = s.flag("useGravity", b.useGravity);
    b.drag = s.number("drag", b.drag, 0.f, 1.f);
    b.angularDrag = s.number("angularDrag", b.angularDrag, 0.f, 1.f);
    b.constraints = constraintBits(s);
}

// Doors and Walls: four entries by side (+x, -z, -x, +z), each an object
// name of the same file or null.
void sideRefs(ComponentSettings& s, ObjectRefs& refs, const char* key, std::array<eng::Ref<eng::Object>, 4>& slots) {
    const json* v = s.raw(key);
    if (!v) return;
    if (!v->is_array() || v->size() != 4) s.fail(key, "wants four entries, by side +x, -z, -x, +z (a name or null)");
    for (size_t side = 0; side < 4; ++side) {
        const json& e = (*v)[side];
        if (e.is_null()) continue;
        if (!e.is_string()) s.fail(key, "entry " + std::to_string(side) + " wants an object name or null");
        // The callback keeps the address of the component's own slot, not of a local, so it may
        // run after this function has returned. The component must stay where it is until then. A
        // null entry makes no request and leaves its slot as it was.
        eng::Ref<eng::Object>* slot = &slots[side];
        refs.request(e.get<std::string>(), std::string(key) + "[" + std::to_string(side) + "]",
                     [slot](eng::Object& target) { *slot = &target; });
    }
}

void addDekoset(eng::Object& o, ComponentSettings& s, ObjectRefs& refs) {
    auto& d = o.addComponent<Dekoset>();
    // 0 to 15 are the values that four bits can hold.
    d.Doormask = s.integer("Doormask", d.Doormask, 0, 15);
    d.currDoormask = s.integer("currDoormask", d.currDoormask, 0, 15);
    d.Title = s.text("Title", d.Title);
    if (!d.Title.empty()) KnowSetTitle(o.name(), d.Title);  // on the set's root, named after its file
    sideRefs(s, refs, "Doors", d.Doors);
    sideRefs(s, refs, "Walls", d.Walls);
}

// What a pick-up is; the names are the ones the player's pick-up knows.
void addCollectable(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    static constexpr std::string_view kNames[] = {"Gun", "Money", "Platte", "Box", "Healthpack", "Notizbuch1",
                                                  "Notizbuch2"};
    auto& c = o.addComponent<collectable>();
    // -1 cannot be a position in the list, so it marks a missing "Name". There is no sensible
    // default for what a pick-up is, hence the error.
    const int name = s.choice("Name", kNames, -1);
    if (name < 0) s.fail("Name", "is missing: a pick-up needs its name");
    c.Name = std::string(kNames[static_cast<size_t>(name)]);
    c.taken = s.flag("taken", c.taken);
}

// A key item's slow glint, until it is taken.
void addItemGlint(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& g = o.addComponent<ItemGlint>();
    g.period = s.number("period", g.period, 0.5f, 30.f);
    g.strength = s.number("strength", g.strength, 0.f, 1.f);
    g.height = s.number("height", g.height, 0.f, 3.f);
    g.starSize = s.number("starSize", g.starSize, 0.f, 2.f);
}

void addMovableBox(eng::Object& o, ComponentSettings&, ObjectRefs&) { o.addComponent<MovableBox>(); }

// A route of world points, [[x, y, z], ...].
std::vector<eng::Vec3> pointList(ComponentSettings& s, const char* key) {
    // Missing, null and not a list end in the same message. An empty list passes here; the callers
    // refuse it through their UsableRoute or an equal test of the route.
    const json* route = s.raw(key);
    if (!route || !route->is_array()) s.fail(key, "wants a list of [x, y, z] points");
    std::vector<eng::Vec3> points;
    for (const json& point : *route) {
        if (!point.is_array() || point.size() != 3 ||
            !std::all_of(point.begin(), point.end(), [](const json& e) { return e.is_number(); }))
            s.fail(key, "wants a list of [x, y, z] points, not " + point.dump());
        points.push_back({point[0].get<float>(), point[1].get<float>(), point[2].get<float>()});
    }
    return points;
}

// A required reference to another object of the file, by its name.
void objectRef(ComponentSettings& s, ObjectRefs& refs, const char* key, eng::Ref<eng::Object>& slot) {
    // A missing key becomes an empty name and gets the same message. The callback's reference is
    // bound to the component's member that was passed in, so it stays valid after this call as
    // long as the component does.
    const std::string name = s.text(key, "");
    if (name.empty()) s.fail(key, "wants the name of an object of this file");
    refs.request(name, key, [&slot](eng::Object& target) { slot = &target; });
}

// A fixed number of object names, in the order the component knows them.
template <size_t N>
void objectRefs(ComponentSettings& s, ObjectRefs& refs, const char* key, std::array<eng::Ref<eng::Object>, N>& slots,
                const char* order) {
    const json* v = s.raw(key);
    // The count has to be exact, and null entries are refused, unlike in sideRefs. The order text
    // goes into the message because position is what decides which slot a name fills.
    if (!v || !v->is_array() || v->size() != N ||
        !std::all_of(v->begin(), v->end(), [](const json& e) { return e.is_string() && !e.get<std::string>().empty(); }))
        s.fail(key, "wants " + std::to_string(N) + " object names (" + order + ")");
    for (size_t i = 0; i < N; ++i) {
        eng::Ref<eng::Object>* slot = &slots[i];
        refs.request((*v)[i].get<std::string>(), std::string(key) + "[" + std::to_string(i) + "]",
                     [slot](eng::Object& target) { *slot = &target; });
    }
}

template <class T>
T& addOnce(eng::Object& o) {
    // Lets several kinds on one object share a helper: PatrollingEnemy and NavMovement both use
    // this for the NavAgent, and the second finds the first one's.
    T* c = o.getComponent<T>();
    return c ? *c : o.addComponent<T>();
}

// A body moved by its own code: the physics only reports its contacts.
eng::Rigidbody& movedBody(eng::Object& o) {
    // A Rigidbody attached earlier is returned as it is, with its authored settings, and is not
    // made kinematic. The order of components on the object therefore decides which settings hold.
    if (eng::Rigidbody* b = o.getComponent<eng::Rigidbody>()) return *b;
    auto& b = o.addComponent<eng::Rigidbody>();
    b.isKinematic = true;
    b.useGravity = false;
    return b;
}

// A patrol guard with its route (world points: rooms stand at the origin),
// its gun and muzzle by object name, the animation and sound source it needs
// and the fall of its body. The bullet and its sound are the detective's
// (see Patroll::start).
void addPatroll(eng::Object& o, ComponentSettings& s, ObjectRefs& refs) {
    auto& p = o.addComponent<Patroll>();
    p.PatrollPoints = pointList(s, "PatrollPoints");
    // The route is checked while loading, so a guard with no way to walk is reported with its key
    // instead of failing in play.
    if (!Patroll::UsableRoute(p.PatrollPoints))
        s.fail("PatrollPoints", "needs at least two points and no point twice in a row");
    p.MoveSpeed = s.number("MoveSpeed", p.MoveSpeed, 0.01f, 100.f);
    p.bulletSpeed = s.number("bulletSpeed", p.bulletSpeed, 0.01f, 1000.f);
    objectRef(s, refs, "Gun", p.Gun);
    objectRef(s, refs, "bulletAnchor", p.bulletAnchor);
    // An Animator that is already there keeps its setup, because SetUpAnimator is called on a new
    // one alone. The same holds for the other kinds below that bring an Animator.
    if (!o.getComponent<eng::Animator>()) Patroll::SetUpAnimator(o.addComponent<eng::Animator>());
    addOnce<eng::AudioSource>(o);
    addOnce<GuardPose>(o);
}

// The gunman who finds his way round the furniture: his route, the agent's
// walking speed, his muzzle. Bullet and sounds fall back to the detective's.
void addPatrollingEnemy(eng::Object& o, ComponentSettings& s, ObjectRefs& refs) {
    auto& p = o.addComponent<PatrollingEnemy>();
    p.Points = pointList(s, "Points");
    if (!PatrollingEnemy::UsableRoute(p.Points))
        s.fail("Points", "needs at least two points and no point twice in a row");
    // Has to follow the route check: the upper bound comes from the number of points, 0 to 3 for a
    // route of four, and an empty route would make it -1.
    p.currPoint = s.integer("currPoint", p.currPoint, 0, static_cast<int>(p.Points.size()) - 1);
    p.shootduration = s.number("shootduration", p.shootduration, 0.05f, 10.f);
    p.bulletSpeed = s.number("bulletSpeed", p.bulletSpeed, 0.01f, 1000.f);
    objectRef(s, refs, "bulletAnchor", p.bulletAnchor);
    auto& agent = addOnce<eng::NavAgent>(o);
    // The walking pace is stored on the agent, not on PatrollingEnemy. If another kind brought the
    // agent, its current speed is the fallback here.
    agent.speed = s.number("speed", agent.speed, 0.1f, 20.f);
    if (!o.getComponent<eng::Animator>()) PatrollingEnemy::SetUpAnimator(o.addComponent<eng::Animator>());
    addOnce<eng::AudioSource>(o);
}

void addNavMovement(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    o.addComponent<NavMovement>();
    auto& agent = addOnce<eng::NavAgent>(o);
    agent.speed = s.number("speed", agent.speed, 0.1f, 20.f);
    // Its walk: the gunman's states, of which it uses "Idle" and "Walk".
    if (!o.getComponent<eng::Animator>()) PatrollingEnemy::SetUpAnimator(o.addComponent<eng::Animator>());
}

// The guard dog at its post; it needs a body that reports its touch.
void addDogController(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& d = o.addComponent<DogController>();
    d.AttackRange = s.number("AttackRange", d.AttackRange, 0.f, 100.f);
    d.MaxAttackRange = s.number("MaxAttackRange", d.MaxAttackRange, 0.f, 100.f);
    d.biteDistance = s.number("biteDistance", d.biteDistance, 0.f, 100.f);
    // The three distances are judged together after their reads, with defaults standing in for
    // absent keys. Raising biteDistance alone can therefore fail against the default AttackRange.
    if (!DogController::UsableRanges(d.biteDistance, d.AttackRange, d.MaxAttackRange))
        s.fail("AttackRange", "must lie between biteDistance and MaxAttackRange (" + json(d.biteDistance).dump() +
                                  " < " + json(d.AttackRange).dump() + " < " + json(d.MaxAttackRange).dump() +
                                  " does not hold)");
    if (!o.getComponent<eng::Animator>()) DogController::SetUpAnimator(o.addComponent<eng::Animator>());
    addOnce<eng::AudioSource>(o);
    movedBody(o);
}

void addDogPose(eng::Object& o, ComponentSettings& s, ObjectRefs& refs) {
    auto& p = o.addComponent<DogPose>();
    objectRefs(s, refs, "Legs", p.Legs, "front left, front right, hind left, hind right");
    objectRef(s, refs, "Head", p.Head);
}

void addBouncingDog(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& b = o.addComponent<BouncingDog>();
    b.speed = s.number("speed", b.speed, -100.f, 100.f);
    b.hight = s.number("hight", b.hight, -100.f, 100.f);
    // A negative speed is accepted, so zero lies inside the range and has to be refused
    // separately.
    if (b.speed == 0.f) s.fail("speed", "is 0: the hazard would never run");
    movedBody(o);
}

void addBallBouncing(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& b = o.addComponent<BallBouncing>();
    b.pos1 = s.vec3("pos1", b.pos1);
    b.pos2 = s.vec3("pos2", b.pos2);
    if (!BallBouncing::UsablePoints(b.pos1, b.pos2)) s.fail("pos2", "equals pos1: the glider needs two points");
    b.MoveSpeed = s.number("MoveSpeed", b.MoveSpeed, 0.01f, 100.f);
    movedBody(o);
}

// The gunman on a straight line: its ends, pace and shot, its muzzle.
void addEnemyPatrouling(eng::Object& o, ComponentSettings& s, ObjectRefs& refs) {
    auto& e = o.addComponent<Enemy_Patrouling>();
    e.pPoint1 = s.vec3("pPoint1", e.pPoint1);
    e.pPoint2 = s.vec3("pPoint2", e.pPoint2);
    // Height does not count: (0, 0, 0) and (0, 2, 0) share x and z, so they make no line.
    if (!Enemy_Patrouling::UsableLine(e.pPoint1, e.pPoint2))
        s.fail("pPoint2", "lies on pPoint1 (in x and z): the line has no length");
    e.moveSpeed = s.number("moveSpeed", e.moveSpeed, 0.01f, 100.f);
    e.forward = s.flag("forward", e.forward);
    e.shootDuration = s.number("shootDuration", e.shootDuration, 0.05f, 10.f);
    e.bulletSpeed = s.number("bulletSpeed", e.bulletSpeed, 0.01f, 1000.f);
    objectRef(s, refs, "bulletAnchor", e.bulletAnchor);
    eng::Animator* anim = o.getComponent<eng::Animator>();
    if (!anim) {
        anim = &o.addComponent<eng::Animator>();
        Enemy_Patrouling::SetUpAnimator(*anim);
    }
    // This component holds its Animator in a field, so it is set whether the Animator was found or
    // has just been added.
    e.m_anim = anim;
    addOnce<eng::AudioSource>(o);
    movedBody(o);
}

// The wanderer: a body of its own so that it bumps into the furniture and
// turns away.
void addEnemyController(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& e = o.addComponent<EnemyController>();
    e.speed = s.number("speed", e.speed, 0.01f, 100.f);
    if (!o.getComponent<eng::Rigidbody>()) {
        auto& b = o.addComponent<eng::Rigidbody>();
        b.mass = 70.f;
        // Unlike movedBody, this does not make the body kinematic, so the physics pushes back when
        // he hits something. Freezing the rotation keeps those pushes from tipping him over.
        b.constraints = eng::FreezeRotation;
    }
}

void addWalkAnimation(eng::Object& o, ComponentSettings& s, ObjectRefs& refs) {
    objectRefs(s, refs, "Legs", o.addComponent<WalkAnimation>().Legs, "left, right");
}

// --- the cast ---------------------------------------------------------------------------------

// The portraits the dialogue panel draws: the pictures named "portrait...".
const std::vector<std::string_view>& portraitNames() {
    // Filtered once, on the first call. The entries are views into kPictureNames, and a position
    // that choice() returns counts in this shorter list, so the name must be looked up here and
    // not in kPictureNames.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (std::string_view n : kPictureNames)
            if (n.starts_with("portrait")) out.push_back(n);
        return out;
    }();
    return names;
}

std::vector<std::string> textList(ComponentSettings& s, const std::string& where, const json& v) {
    // Each entry is checked before the conversion, so a wrong type is reported with the stage it
    // belongs to and not as a bare error from the JSON library.
    if (!v.is_array() || !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); }))
        s.fail("dialogues", where + " wants a list of texts");
    return v.get<std::vector<std::string>>();
}

// One authored stage: {name?, playerStarting, rightSentence, choices, sentences}.
DialoguePtr authoredStage(ComponentSettings& s, const json& e, size_t index) {
    const std::string where = "entry " + std::to_string(index);
    if (!e.is_object()) s.fail("dialogues", where + " wants an object");
    // A stage's fields lie below the component's top level, where finish() does not look, so
    // unknown ones are caught here by hand.
    static const std::set<std::string> keys = {"name", "playerStarting", "rightSentence", "choices", "sentences"};
    for (auto it = e.begin(); it != e.end(); ++it)
        if (!keys.count(it.key())) s.fail("dialogues", where + ": \"" + it.key() + "\" is not a field of a stage");
    auto d = std::make_shared<Dialogue>();
    if (auto n = e.find("name"); n != e.end()) {
        if (!n->is_string()) s.fail("dialogues", where + ": \"name\" wants text");
        d->name = n->get<std::string>();
    }
    if (auto p = e.find("playerStarting"); p != e.end()) {
        if (!p->is_boolean()) s.fail("dialogues", where + ": \"playerStarting\" wants true or false");
        d->playerStarting = p->get<bool>();
    }
    // This test has to come before the lookups by [], which are undefined on a const object when
    // the key is missing.
    if (!e.contains("choices") || !e.contains("sentences"))
        s.fail("dialogues", where + " wants \"choices\" ([\"\"] for none) and \"sentences\"");
    d->Choices = textList(s, where + ": \"choices\"", e["choices"]);
    if (d->Choices.empty() || d->Choices.size() > 4)
        s.fail("dialogues", where + ": \"choices\" wants one to four labels ([\"\"] for none)");
    const json& sentences = e["sentences"];
    // Choices and Sentences run in parallel: exchange i holds the lines for choice i. Choices of
    // [""] is one unlabelled choice and still needs one exchange, such as [["Hello."]].
    if (!sentences.is_array() || sentences.size() != d->Choices.size())
        s.fail("dialogues", where + ": \"sentences\" wants one list of lines per choice");
    for (const json& exchange : sentences) {
        d->Sentences.push_back(textList(s, where + ": each exchange of \"sentences\"", exchange));
        if (d->Sentences.back().empty()) s.fail("dialogues", where + ": an exchange without lines");
    }
    // Counts from 1, with 0 for none, so the number of choices is itself a valid value: two
    // choices allow 0, 1 and 2.
    if (auto r = e.find("rightSentence"); r != e.end()) {
        const auto count = static_cast<int64_t>(d->Choices.size());
        if (!r->is_number_integer() || r->get<int64_t>() < 0 || r->get<int64_t>() > count)
            s.fail("dialogues", where + ": \"rightSentence\" wants 0 (none) or a choice from 1 to " +
                                    std::to_string(count));
        d->rightSentence = r->get<int32_t>();
    }
    return d;
}

void triggerSettings(DialogueTrigger& d, ComponentSettings& s) {
    d.ActiveDialogue = s.integer("ActiveDialogue", d.ActiveDialogue, 0, 1000);
    // Without a "portrait" key the result is -1 and the component keeps the portrait it already
    // has.
    const int portrait = s.choice("portrait", portraitNames(), -1);
    if (portrait >= 0) d.portrait = std::string(portraitNames()[static_cast<size_t>(portrait)]);
    if (const json* list = s.raw("dialogues")) {
        if (!list->is_array()) s.fail("dialogues", "wants a list of stages");
        // Stages are appended in the order of the file, after any that the trigger already holds.
        // The index is passed on so that errors can say which entry is wrong.
        for (size_t i = 0; i < list->size(); ++i) d.dialogues.push_back(authoredStage(s, (*list)[i], i));
    }
}

// "blocks": what a bouncer stands in the way of, one entry or a list: door
// codes (1, 2, 4, 8) whose passage he bars, or names of objects of the file
// behind him.
void addBlocking(eng::Object& o, ComponentSettings& s, ObjectRefs& refs) {
    const json* v = s.raw("blocks");
    if (!v) return;
    // A single entry is wrapped into a list of one, so the loop below handles both forms: 4
    // becomes [4].
    const json entries = v->is_array() ? *v : json::array({*v});
    if (entries.empty()) s.fail("blocks", "wants door codes (1, 2, 4, 8) or object names, not an empty list");
    auto& b = o.addComponent<Blocking>();
    for (const json& e : entries) {
        if (e.is_number_integer()) {
            const int64_t code = e.get<int64_t>();
            if (code != 1 && code != 2 && code != 4 && code != 8)
                s.fail("blocks", "has " + e.dump() + "; a door code is 1, 2, 4 or 8");
            // Each code is a single bit, so the mask itself shows repeats. For [1, 4, 1] the mask
            // is 1, then 5, and 5 & 1 is not zero at the third entry.
            if (b.doors & code) s.fail("blocks", "names door " + e.dump() + " twice");
            b.doors |= static_cast<int32_t>(code);
        } else if (e.is_string() && !e.get<std::string>().empty()) {
            b.objects.push_back(e.get<std::string>());
            // The component keeps the name itself, so the callback has nothing to store; the
            // request still passes the name through refs like other object names.
            refs.request(e.get<std::string>(), "blocks", [](eng::Object&) {});
        } else {
            s.fail("blocks", "has " + e.dump() + "; it wants door codes (1, 2, 4, 8) or object names");
        }
    }
}

// The armoured bouncer says what he guards.
void addSkelettDialogue(eng::Object& o, ComponentSettings& s, ObjectRefs& refs) {
    triggerSettings(o.addComponent<SkelettDialogue>(), s);
    addBlocking(o, s, refs);
}

void addSkelett(eng::Object& o, ComponentSettings& s, ObjectRefs& refs) {
    auto& k = o.addComponent<skelett>();
    k.ZielPosition = s.vec3("ZielPosition", k.ZielPosition);
    k.startPosition = s.vec3("startPosition", k.startPosition);
    addBlocking(o, s, refs);
}

// For kinds without settings of their own: nothing is read here, so finish() refuses keys other
// than "kind" and "enabled".
template <class T>
void addPlain(eng::Object& o, ComponentSettings&, ObjectRefs&) {
    o.addComponent<T>();
}

void addCastKinds(ComponentRegistry& r) {
    for (const CastClass& c : CastClasses())
        r.add(std::string(c.name), [add = c.addTo](eng::Object& o, ComponentSettings& s, ObjectRefs&) {
            triggerSettings(add(o), s);
        });
    // Stays after the loop, because add() replaces an earlier entry of the same name. Were the
    // order turned round, a cast class called SkelettDialogue would win and "blocks" would be
    // refused as unknown.
    r.add("SkelettDialogue", addSkelettDialogue);  // with what he blocks
    r.add("informantDeath", addPlain<informantDeath>);
    r.add("negZw", addPlain<negZw>);
    r.add("skelett", addSkelett);
}

// --- the small scene behaviours ------------------------------------------------------------

void addRotateMe(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& r = o.addComponent<RotateMe>();
    r.rotationSpeed = s.number("rotationSpeed", r.rotationSpeed, -3600.f, 3600.f);
    if (r.rotationSpeed == 0.f) s.fail("rotationSpeed", "is 0: the object would never turn");
    r.AxisX = s.flag("AxisX", r.AxisX);
    r.AxisY = s.flag("AxisY", r.AxisY);
    r.AxisZ = s.flag("AxisZ", r.AxisZ);
    // Judged after the three flags are read, so an axis that is on by default counts. Switching
    // that one off means switching another on.
    if (!r.AxisX && !r.AxisY && !r.AxisZ) s.fail("AxisX", "is false, as are AxisY and AxisZ: the object would never turn");
}

void addDragRotate(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& d = o.addComponent<DragRotate>();
    d.speed = s.integer("speed", d.speed, -1000, 1000);
    d.friction = s.number("friction", d.friction, 0.f, 10.f);
    d.lerpSpeed = s.number("lerpSpeed", d.lerpSpeed, 0.f, 1000.f);
    // Zero lies within the ranges above, which include their ends, so these three are refused one
    // by one, each with its own reason.
    if (d.speed == 0) s.fail("speed", "is 0: the mouse would never turn the object");
    if (d.friction == 0.f) s.fail("friction", "is 0: the mouse would never turn the object");
    if (d.lerpSpeed == 0.f) s.fail("lerpSpeed", "is 0: the object would never turn");
    d.xDeg = s.number("xDeg", d.xDeg, -3600.f, 3600.f);
    d.yDeg = s.number("yDeg", d.yDeg, -3600.f, 3600.f);
}

const std::vector<std::string_view>& soundNames() {
    // The views point into the strings behind gameSoundNames(), which have to last as long as the
    // program. Both calls must also give the same list, since one supplies the start and the other
    // the end.
    static const std::vector<std::string_view> names(gameSoundNames().begin(), gameSoundNames().end());
    return names;
}

// The sound it repeats, for the source it brings.
void addTestScript(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& t = o.addComponent<TestScript>();
    const int clip = s.choice("clip", soundNames(), -1);
    // Without a "clip" key clipName keeps its default, so the sound is optional, unlike a
    // pick-up's "Name".
    if (clip >= 0) t.clipName = std::string(soundNames()[static_cast<size_t>(clip)]);
    addOnce<eng::AudioSource>(o);
}

void addInputTest(eng::Object& o, ComponentSettings& s, ObjectRefs& refs) {
    auto& t = o.addComponent<InputTest>();
    const json* v = s.raw("items");
    if (!v) return;
    if (!v->is_array() ||
        !std::all_of(v->begin(), v->end(), [](const json& e) { return e.is_string() && !e.get<std::string>().empty(); }))
        s.fail("items", "wants a list of object names");
    // Sized before the requests are made, so that a callback finds its entry whenever it runs. It
    // goes through the component and an index, not the address of an element, and so would survive
    // the vector moving its storage.
    t.items.resize(v->size());
    for (size_t i = 0; i < v->size(); ++i)
        refs.request((*v)[i].get<std::string>(), "items[" + std::to_string(i) + "]",
                     [owner = &t, i](eng::Object& target) { owner->items[i] = &target; });
}

void addLoadingUIScript(eng::Object& o, ComponentSettings& s, ObjectRefs&) {
    auto& l = o.addComponent<LoadingUIScript>();
    l.rotateSpeed = s.number("rotateSpeed", l.rotateSpeed, -3600.f, 3600.f);
}

void addSmallBehaviours(ComponentRegistry& r) {
    // The strings are what content files write as "kind", so changing one breaks the files that
    // use it.
    r.add("RotateMe", addRotateMe);
    r.add("Drag", addPlain<Drag>);  // needs a collider to be pressed
    r.add("DragRotate", addDragRotate);
    r.add("TestCamera", addPlain<TestCamera>);  // the main camera: room data holds none
    r.add("TestScript", addTestScript);
    r.add("TestAnimationScript", addPlain<TestAnimationScript>);
    r.add("InputTest", addInputTest);
    r.add("LoadingUIScript", addLoadingUIScript);
    r.add("CommandLineInterpreter", addPlain<CommandLineInterpreter>);
}

}  // namespace

ComponentRegistry& ComponentRegistry::standard() {
    // Built on the first call and shared by later callers, with the initialisation guarded by the
    // language. The reference is not const, so kinds can still be added, and one added under an
    // existing name replaces it.
    static ComponentRegistry registry = [] {
        ComponentRegistry r;
        r.add("MeshRenderer", addMeshRenderer);
        r.add("Light", addLight);
        r.add("BoxCollider", addBoxCollider);
        r.add("SphereCollider", addSphereCollider);
        r.add("CapsuleCollider", addCapsuleCollider);
        r.add("Rigidbody", addRigidbody);
        r.add("Dekoset", addDekoset);
        r.add("collectable", addCollectable);
        r.add("ItemGlint", addItemGlint);
        r.add("MovableBox", addMovableBox);
        r.add("Patroll", addPatroll);
        r.add("PatrollingEnemy", addPatrollingEnemy);
        r.add("NavMovement", addNavMovement);
        r.add("DogController", addDogController);
        r.add("DogPose", addDogPose);
        r.add("BouncingDog", addBouncingDog);
        r.add("BallBouncing", addBallBouncing);
        r.add("Enemy_Patrouling", addEnemyPatrouling);
        r.add("EnemyController", addEnemyController);
        r.add("EnemyStabbing", addPlain<EnemyStabbing>);
        r.add("WalkAnimation", addWalkAnimation);
        addCastKinds(r);
        addSmallBehaviours(r);
        return r;
    }();
    return registry;
}
