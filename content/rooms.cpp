/*
 * Turns the JSON files of a rooms folder into object templates and fills the room lists from the
 * manifest lists.json. loadRoomLists parses the manifest, lets a few threads read and build the
 * named set files ahead, then walks the lists in a fixed order and takes each result from that
 * store. A set passes a size and bracket check, the parser and a SetBuilder, which creates the
 * objects first and resolves the references between them afterwards. Content problems are gathered
 * as lines of text rather than thrown, so one run reports many of them, and a set with a problem
 * comes out as null. Other exceptions travel from the worker back to the calling thread.
 */
#include "content/rooms.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "content/foe_look.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/physics/layers.h"
#include "world/Dekoset.h"
#include "world/RoomController.h"

using nlohmann::json;

namespace {

// Lengths of the two lists addressed by index. loadRoomLists pads a shorter list with null entries
// up to this length; a longer one is reported but keeps its extra entries.
constexpr size_t kSpecialCount = 20;
constexpr size_t kFixedCount = 11;

// Builds the objects of one file and keeps the name look-ups for the
// references, which are resolved once every object exists.
class SetBuilder final : public ObjectRefs {
public:
    // The label, the error list and the registry are held by reference, so all three must outlive
    // the builder.
    SetBuilder(const std::string& label, std::vector<std::string>& errors, const ComponentRegistry& registry)
        : label_(label), errors_(errors), registry_(registry) {}

    // Only records the wish, stamped with the object and kind that build() noted last, so a later
    // problem line can name them. `assign` runs in resolve(), so whatever it captures must still
    // exist then.
    void request(const std::string& name, const std::string& field, std::function<void(eng::Object&)> assign) override {
        pending_.push_back({name, field, current_, currentKind_, std::move(assign)});
    }

    // Fills one object and recurses into its children; depth 0 is the root. It goes on after most
    // problems, so that one pass over the file reports as many as it can.
    void build(eng::Template& t, eng::Object& object, const json& j, int depth) {
        const bool isRoot = depth == 0;
        // Leaves before the object is entered in names_, so a reference to a child written as,
        // say, a number is reported as naming no object.
        if (!j.is_object()) {
            problem(object, "an object must be a JSON object, not " + j.dump());
            return;
        }
        // Built once and only read afterwards, so the worker threads of readAhead can share it.
        // "note" is accepted here but read nowhere.
        static const std::set<std::string> fields = {"name",     "tag",   "layer",      "active",   "position",
                                                     "rotation", "scale", "components", "children", "note"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!fields.count(it.key())) problem(object, "\"" + it.key() + "\" is not a field of an object");
        if (isRoot && j.contains("name")) problem(object, "the root takes its name from the file; drop \"name\"");

        // These fields share one guard, so the first bad value skips the ones after it: with
        // "layer" 40, a wrong "scale" in the same object is not reported until the layer is
        // mended.
        guard(object, [&] {
            if (auto v = j.find("tag"); v != j.end()) object.setTag(textOf(*v, "tag"));
            if (auto v = j.find("layer"); v != j.end()) object.setLayer(layerOf(*v));
            if (auto v = j.find("active"); v != j.end()) {
                if (!v->is_boolean()) throw ContentError("\"active\" wants true or false");
                object.setActive(v->get<bool>());
            }
            if (auto v = j.find("position"); v != j.end()) object.setLocalPosition(vec3Of(*v, "position", false));
            if (auto v = j.find("rotation"); v != j.end()) object.setLocalRotation(rotationOf(*v));
            if (auto v = j.find("scale"); v != j.end()) object.setLocalScale(vec3Of(*v, "scale", true));
        });
        // Namesakes are all kept, so that resolve() can tell an ambiguous name from an unknown
        // one.
        names_[object.name()].push_back(&object);

        if (auto v = j.find("components"); v != j.end()) {
            if (!v->is_array()) {
                problem(object, "\"components\" wants a list");
            } else {
                for (const json& c : *v) {
                    // Noted before addTo, because request() reads both while the component is
                    // being added. A missing or non-text kind is noted as empty.
                    current_ = &object;
                    currentKind_ = c.is_object() && c.contains("kind") && c["kind"].is_string()
                                       ? c["kind"].get<std::string>()
                                       : "";
                    // A guard for each component: a bad one is reported, and those after it are
                    // still added and checked.
                    guard(object, [&] { registry_.addTo(object, c, *this); });
                }
            }
        }
        if (auto v = j.find("children"); v != j.end()) {
            if (!v->is_array()) {
                problem(object, "\"children\" wants a list");
                return;
            }
            // Built by recursion: the depth is bounded before the stack is.
            if (depth >= kMostSetDepth && !v->empty()) {
                // An object at depth 32 may carry an empty "children" list; a single child there
                // would lie at depth 33 and is refused.
                problem(object, "its children lie more than " + std::to_string(kMostSetDepth) +
                                    " levels below the root");
                return;
            }
            for (const json& c : *v) {
                // The count runs on past the limit so that the line is written once. With a limit
                // of 5000 the 5001st object is reported; when the loops further up try their next
                // child, the count is 5002 and they leave silently.
                if (++objects_ > kMostSetObjects) {
                    if (objects_ == kMostSetObjects + 1)
                        fileProblem("more than " + std::to_string(kMostSetObjects) +
                                    " objects; a set holds at most that many");
                    return;
                }
                // A child without a usable name is still created, with an empty name, so that its
                // own fields and children are checked too.
                std::string name;
                if (c.is_object() && c.contains("name") && c["name"].is_string()) name = c["name"].get<std::string>();
                eng::Object& child = t.create(name, &object);
                if (name.empty()) problem(child, "an object without a \"name\"");
                build(t, child, c, depth + 1);
            }
        }
    }

    // Must follow the whole build(), since a component may name an object that stands later in the
    // file. `assign` is called only when exactly one object bears the name; none or several is a
    // problem of the owner.
    void resolve() {
        for (const Pending& p : pending_) {
            auto it = names_.find(p.name);
            const size_t count = it == names_.end() ? 0 : it->second.size();
            const std::string where = p.kind + ": " + p.field + " names \"" + p.name + "\", ";
            if (count == 0)
                problem(*p.owner, where + "which is no object of this file");
            else if (count > 1)
                problem(*p.owner, where + "which " + std::to_string(count) + " objects of this file are called");
            else
                p.assign(*it->second.front());
        }
    }

    bool failed() const { return failed_; }

private:
    struct Pending {
        std::string name, field;
        eng::Object* owner;
        std::string kind;
        std::function<void(eng::Object&)> assign;
    };

    // Marks the whole set as failed as well: one problem on one object is enough for buildSet to
    // return null.
    void problem(const eng::Object& object, const std::string& what) {
        // Names and keys come from the file: one line whatever they hold.
        errors_.push_back(eng::log::oneLine(label_ + ": object \"" + objectPath(object) + "\": " + what));
        failed_ = true;
    }

    // For problems of the file as a whole, where no single object is to blame.
    void fileProblem(const std::string& what) {
        errors_.push_back(eng::log::oneLine(label_ + ": " + what));
        failed_ = true;
    }

    // Turns the two content exceptions into a problem line on `object` and lets the build go on.
    // Anything else, such as running out of memory, passes through and ends the build.
    template <class F>
    void guard(const eng::Object& object, F&& f) {
        try {
            f();
        } catch (const ContentError& e) {
            problem(object, e.what());
        } catch (const json::exception& e) {
            problem(object, e.what());
        }
    }

    static std::string textOf(const json& v, const char* key) {
        if (!v.is_string()) throw ContentError(std::string("\"") + key + "\" wants text");
        return v.get<std::string>();
    }

    static int layerOf(const json& v) {
        if (v.is_number_integer()) {
            // Read as long long before the range test: read straight into an int, 4294967296 could
            // wrap to 0 and pass as layer 0.
            const auto n = v.get<long long>();
            if (n < 0 || n >= eng::Layers::kCount)
                throw ContentError("\"layer\" " + std::to_string(n) + " is outside 0 .. 31");
            return static_cast<int>(n);
        }
        if (v.is_string()) {
            const int layer = eng::Layers::nameToLayer(v.get<std::string>());
            if (layer < 0) throw ContentError("\"layer\" names no layer: " + v.dump());
            return layer;
        }
        throw ContentError("\"layer\" wants a layer index or name");
    }

    // The callers index the elements without looking again, so both the length and the type of
    // each element are settled here.
    static bool numbers(const json& v, size_t n) {
        return v.is_array() && v.size() == n &&
               std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); });
    }

    // `uniform` lets one number stand for all three axes, so a scale of 2 gives (2, 2, 2). A
    // position is read without it and needs its three numbers.
    static eng::Vec3 vec3Of(const json& v, const char* key, bool uniform) {
        if (uniform && v.is_number()) return eng::Vec3(v.get<float>());
        if (!numbers(v, 3))
            throw ContentError(std::string("\"") + key + "\" wants [x, y, z]" + (uniform ? " or one number" : ""));
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    // The form is told by shape alone: one number is a yaw, three are angles, four are a
    // quaternion.
    static eng::Quat rotationOf(const json& v) {
        if (v.is_number()) return eng::yawRotation(v.get<float>());
        if (numbers(v, 3)) {
            return eng::eulerRotation({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
        }
        if (numbers(v, 4)) {
            // The file writes x, y, z, w, but the constructor takes w first, so element 3 goes in
            // front. [0, 1, 0, 0] becomes w 0, y 1, a half turn about the y axis.
            eng::Quat q(v[3].get<float>(), v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
            const float len = glm::length(q);
            // A length near zero would make the division below give infinite or undefined parts.
            // Other lengths are accepted and normalised: [0, 0, 0, 2] becomes w 1, no rotation.
            if (len < 1e-6f) throw ContentError("\"rotation\" is a quaternion of length 0");
            return q / len;
        }
        throw ContentError("\"rotation\" wants a yaw in degrees, [x, y, z] degrees or a quaternion [x, y, z, w]");
    }

    const std::string& label_;
    std::vector<std::string>& errors_;
    const ComponentRegistry& registry_;
    // Plain pointers here and in pending_, so objects must keep their addresses while the template
    // grows.
    std::map<std::string, std::vector<eng::Object*>> names_;
    std::vector<Pending> pending_;
    eng::Object* current_ = nullptr;
    std::string currentKind_;
    size_t objects_ = 1;  // the root
    bool failed_ = false;
};

// The name becomes part of a path, and a separator or a dot folder could lead out of the rooms
// folder. "a/b" and ".." are refused; "..a" is an ordinary name and passes.
bool plainName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

// The deepest nesting of [ and { outside strings, counted up to `most` + 1.
// The parser itself does not recurse, but copying, printing and building a
// parsed value do.
int bracketDepth(std::string_view text, int most) {
    // Brackets inside strings do not count: {"a": "[[", "b": [1]} gives 2. The escape flag keeps
    // \" from ending a string too early.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // One level past `most` is all the caller asks about, so a hostile depth costs no
            // further scanning.
            if (deepest > most) break;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A surplus closing bracket leaves the depth at 0 instead of below it, and [ and { are
            // not told apart. Whether the brackets match is left to the parser.
            --depth;
        }
    }
    return deepest;
}

// A file of the rooms folder parsed, or nothing with its problem in `errors`.
std::optional<json> readRoomsFile(const std::string& dir, const std::string& label, std::vector<std::string>& errors) {
    std::string why;
    // The size limit goes to the reader, so a file past it comes back as nothing, with the reason
    // in `why`.
    const auto text = eng::io::readWholeFile(eng::io::joinPath(dir, label), kMostSetFileBytes, &why);
    if (!text) {
        errors.push_back(label + ": cannot be read from " + dir + " (" + why + ")");
        return std::nullopt;
    }
    if (bracketDepth(*text, kMostSetBrackets) > kMostSetBrackets) {
        errors.push_back(label + ": brackets nested more than " + std::to_string(kMostSetBrackets) + " deep");
        return std::nullopt;
    }
    try {
        return json::parse(*text);
    } catch (const json::parse_error& e) {
        errors.push_back(label + ": not valid JSON: " + e.what());
        return std::nullopt;
    }
}

}  // namespace

std::string roomsFolder() { return eng::io::joinPath(eng::io::dataPath(), "rooms"); }

// Resolving needs the finished object tree, so build comes first. The template is dropped as a
// whole when either step met a problem.
eng::TemplatePtr buildSet(const std::string& name, const json& file, const std::string& label,
                          std::vector<std::string>& errors, const ComponentRegistry& registry) {
    auto t = std::make_shared<eng::Template>(name);
    SetBuilder builder(label, errors, registry);
    builder.build(*t, t->root(), file, 0);
    builder.resolve();
    if (builder.failed()) return nullptr;
    // Reached only by sets without a problem, so the dressing works on a full tree whose
    // references are resolved.
    tolvane::dressFoes(*t);
    return t;
}

// Null comes from a bad name, a file that cannot be read or parsed, or a problem in the build;
// each of them leaves at least one line in `errors`.
eng::TemplatePtr loadSetFile(const std::string& dir, const std::string& name, std::vector<std::string>& errors,
                             const ComponentRegistry& registry) {
    const std::string label = name + ".json";
    if (!plainName(name)) {
        errors.push_back("\"" + name + "\" is not a set name (a file name without folders)");
        return nullptr;
    }
    const std::optional<json> file = readRoomsFile(dir, label, errors);
    if (!file) return nullptr;
    return buildSet(name, *file, label, errors, registry);
}

namespace {

// One set file read and built on a worker, its problems kept apart so that
// they reach the list in the order a read one after another gives.
struct ReadAhead {
    // Stays null when the file had problems, which then stand in `errors`, or when `failure` holds
    // an exception.
    eng::TemplatePtr set;
    std::vector<std::string> errors;
    std::exception_ptr failure;  // anything but a content problem, rethrown by the caller
};

// Reading and building the sets is most of the start-up; each file stands
// alone (the templates share nothing), so a few threads take them at once.
std::map<std::string, ReadAhead> readAhead(const std::string& dir, const std::vector<std::string>& names) {
    std::map<std::string, ReadAhead> out;
    std::vector<ReadAhead*> slots;
    // Every entry is made before a thread starts, so the threads never change the map itself. The
    // pointers stay good because a std::map does not move its entries. The names must be distinct,
    // or two threads would write to one slot.
    for (const std::string& name : names) slots.push_back(&out[name]);
    std::atomic<size_t> next = 0;
    auto work = [&] {
        // The atomic counter gives each index to one thread only. It ends above names.size(), as
        // every thread draws one index too many before it stops.
        for (size_t i; (i = next++) < names.size();) {
            ReadAhead& r = *slots[i];
            try {
                r.set = loadSetFile(dir, names[i], r.errors);
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is kept
                // here, and the thread goes on with the next file.
                r.failure = std::current_exception();
            }
        }
    };
    constexpr size_t kMostThreads = 4;
    // 3 names on 8 cores use 3 threads and 40 names use 4. hardware_concurrency may answer 0,
    // which counts as 1.
    const size_t threads = std::min({names.size(), kMostThreads, size_t{std::max(1u, std::thread::hardware_concurrency())}});
    // A jthread joins when it is destroyed, so the caller gets the map only after every helper is
    // done. Declared after all that `work` refers to, so that the helpers end before those
    // variables do.
    std::vector<std::jthread> helpers;
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the rest is read here
        }
    }
    // The calling thread takes its share too, which is why the loop above starts at 1. With no
    // helper at all it reads every file itself.
    work();
    return out;
}

// The set names of the manifest's lists and of its box, in the order of
// their first use.
std::vector<std::string> namesIn(const json& manifest, const std::vector<const char*>& listKeys) {
    // Entries that are not text and lists that are missing are passed over without a word;
    // loadRoomLists reports them when it walks the same lists.
    std::vector<std::string> names;
    // Keeps the names distinct, which readAhead relies on for one slot per thread.
    std::set<std::string> seen;
    auto add = [&](const json& e) {
        if (e.is_string() && seen.insert(e.get<std::string>()).second) names.push_back(e.get<std::string>());
    };
    for (const char* key : listKeys)
        if (auto entry = manifest.find(key); entry != manifest.end() && entry->is_array())
            for (const json& e : *entry) add(e);
    if (auto box = manifest.find("BoxPrefab"); box != manifest.end()) add(*box);
    return names;
}

}  // namespace

// Carries on after a bad entry or list and returns what could be filled. Only a manifest that
// cannot be read or is no JSON object ends it early, with the lists empty.
RoomLists loadRoomLists(const std::string& roomsDir, std::vector<std::string>* errorsOut) {
    std::vector<std::string> errors;
    RoomLists lists;
    std::map<std::string, eng::TemplatePtr> loaded;  // each file once, failures as null
    std::map<std::string, ReadAhead> ahead;
    // The first use of a name moves its problems into the common list, so they appear in the order
    // of the lists, whatever order the threads finished in. Later uses take the kept result, so a
    // broken set named twice is reported once.
    auto load = [&](const std::string& name) {
        auto it = loaded.find(name);
        if (it != loaded.end()) return it->second;
        auto a = ahead.find(name);
        if (a == ahead.end()) return loaded[name] = loadSetFile(roomsDir, name, errors);
        if (a->second.failure) std::rethrow_exception(a->second.failure);
        errors.insert(errors.end(), a->second.errors.begin(), a->second.errors.end());
        return loaded[name] = a->second.set;
    };

    // Every normal return passes through here. The count in the log includes files that failed,
    // since those are kept as null: five names with one broken set still read as 5. lists.json
    // itself is not counted.
    auto finish = [&]() {
        eng::log::info("Room sets: read " + std::to_string(loaded.size()) + " files from " + roomsDir);
        for (auto& e : errors) e = eng::log::oneLine(e);
        if (errorsOut)
            errorsOut->insert(errorsOut->end(), errors.begin(), errors.end());
        else
            for (const auto& e : errors) eng::log::problem(eng::log::Channel::Error, e);
        return lists;
    };

    const std::optional<json> read = readRoomsFile(roomsDir, "lists.json", errors);
    if (!read) return finish();
    const json& manifest = *read;
    if (!manifest.is_object()) {
        errors.push_back("lists.json: wants an object of lists");
        return finish();
    }

    // `target` points into the local `lists`, so one loop can fill all the kinds.
    struct ManifestList {
        const char* key;
        std::vector<eng::TemplatePtr>* target;
        size_t exactly;  // 0: any length
    };
    const ManifestList kinds[] = {{"EmptyDekosets", &lists.EmptyDekosets, 0},
                                  {"EnemyDekosets", &lists.EnemyDekosets, 0},
                                  {"SpecialDekosets", &lists.SpecialDekosets, kSpecialCount},
                                  {"NPCDekosets", &lists.NPCDekosets, 0},
                                  {"SpezailRooms", &lists.SpezailRooms, kFixedCount}};
    std::vector<const char*> listKeys;
    for (const ManifestList& list : kinds) listKeys.push_back(list.key);
    ahead = readAhead(roomsDir, namesIn(manifest, listKeys));
    // Unknown keys are reported and otherwise ignored; their sets are not read.
    for (auto it = manifest.begin(); it != manifest.end(); ++it) {
        const bool known =
            it.key() == "BoxPrefab" ||
            std::any_of(std::begin(kinds), std::end(kinds), [&](const ManifestList& l) { return it.key() == l.key; });
        if (!known) errors.push_back("lists.json: \"" + it.key() + "\" is not a list of the RoomController");
    }

    for (const ManifestList& list : kinds) {
        auto entry = manifest.find(list.key);
        if (entry == manifest.end() || !entry->is_array()) {
            errors.push_back(std::string("lists.json: ") + list.key + " is missing or not a list of set names");
            continue;
        }
        const bool byIndex = list.exactly != 0;
        if (byIndex && entry->size() != list.exactly)
            errors.push_back(std::string("lists.json: ") + list.key + " has " + std::to_string(entry->size()) +
                             " entries; it is addressed by index and needs exactly " + std::to_string(list.exactly));
        for (size_t i = 0; i < entry->size(); ++i) {
            const json& e = (*entry)[i];
            const std::string where = std::string("lists.json: ") + list.key + "[" + std::to_string(i) + "]";
            eng::TemplatePtr t;
            if (!e.is_string()) {
                errors.push_back(where + " wants a set name, not " + e.dump());
            } else if ((t = load(e.get<std::string>())) && !t->root().getComponent<Dekoset>()) {
                errors.push_back(e.get<std::string>() + ".json: the root has no Dekoset, so it cannot stand in " +
                                 list.key);
                // Clears only this entry. The set stays in `loaded`, so BoxPrefab could still name
                // it, and a second list naming it reports the missing Dekoset again.
                t = nullptr;
            }
            // A list addressed by index keeps an empty place: if entry 3 fails, entry 4 must still
            // be found at 4. The other lists simply close up.
            if (t || byIndex) list.target->push_back(t);
        }
        // 18 names for SpecialDekosets gain two null entries, so that indices 18 and 19 exist.
        if (byIndex && list.target->size() < list.exactly) list.target->resize(list.exactly);
    }

    // The box goes without the Dekoset test that sets in the lists must pass.
    auto box = manifest.find("BoxPrefab");
    if (box == manifest.end() || !box->is_string())
        errors.push_back("lists.json: BoxPrefab is missing or not a set name");
    else
        lists.BoxPrefab = load(box->get<std::string>());
    return finish();
}

// A read with problems is kept like any other and not tried again; only an exception leaves the
// cache empty for the next call. The reference is good for as long as the cache lives.
const RoomLists& RoomListCache::lists() {
    if (!lists_) lists_ = loadRoomLists(dir_.empty() ? roomsFolder() : dir_, nullptr);
    return *lists_;
}

// Copies pointers, not sets: the controller shares the templates with `lists`.
void assignRoomLists(RoomController& rc, const RoomLists& lists) {
    rc.EmptyDekosets = lists.EmptyDekosets;
    rc.EnemyDekosets = lists.EnemyDekosets;
    rc.SpecialDekosets = lists.SpecialDekosets;
    rc.NPCDekosets = lists.NPCDekosets;
    rc.SpezailRooms = lists.SpezailRooms;
    rc.BoxPrefab = lists.BoxPrefab;
}
