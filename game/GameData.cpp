#include "game/GameData.h"

#include "engine/core/log.h"
#include "engine/io/files.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <type_traits>

namespace {

// The root with the two schema namespaces, as every save has had it.
constexpr std::string_view kRootStartTag =
    "<GameData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";

// ---- writing ----

// The document as a tree printer would indent it (two spaces a level, a
// value on its element's line, "<name />" for an element without content),
// written straight into one string: building a tree first cost twice the
// printing itself.
class Writer {
public:
    Writer(std::string& out, int depth) : out_(out), depth_(depth) {}

    void text(const char* name, std::string_view value) {
        indent();
        tag("<", name, ">");
        out_ += value;
        tag("</", name, ">\n");
    }
    void open(const char* name) {
        indent();
        tag("<", name, ">\n");
        ++depth_;
    }
    void close(const char* name) {
        --depth_;
        indent();
        tag("</", name, ">\n");
    }
    void empty(const char* name) {
        indent();
        tag("<", name, " />\n");
    }

    void value(const char* name, int32_t v) {
        char buf[16];
        text(name, std::string_view(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf)));
    }
    void value(const char* name, float v) {
        char buf[64];
        text(name, floatText(v, buf));
    }
    void value(const char* name, bool v) { text(name, v ? "true" : "false"); }

    void value(const char* name, const GameData::IntArray& values) {
        if (!values) return;
        if (values->empty()) return empty(name);
        open(name);
        for (int32_t v : *values) value("int", v);
        close(name);
    }
    void value(const char* name, const glm::vec3& p) {
        open(name);
        value("x", p.x);
        value("y", p.y);
        value("z", p.z);
        close(name);
    }
    void value(const char* name, const GameData::ItemList& items) {
        if (!items) return;
        if (items->empty()) return empty(name);
        open(name);
        for (Items item : *items) {
            std::string_view itemName = ItemName(item);
            // Never write a file that could not be read back.
            if (itemName.empty())
                throw std::invalid_argument("the inventory holds an unknown item (" +
                                            std::to_string(static_cast<int>(item)) + ")");
            text("Items", itemName);
        }
        close(name);
    }
    // Left out when empty, so a game without removals writes what it always has.
    void value(const char* name, const GameData::RemovedList& rooms) {
        if (rooms.empty()) return;
        open(name);
        for (const GameData::RemovedOpponents& room : rooms) {
            open("Room");
            value("column", room.column);
            value("row", room.row);
            for (const std::string& opponent : room.names) text("Opponent", escaped(opponent));
            close("Room");
        }
        close(name);
    }
    void value(const char* name, const GameData::Facts& facts) {
        open(name);
        std::apply([&](const auto&... fact) { (value(fact.first, facts.*fact.second), ...); }, kStoryFactFields);
        close(name);
    }

    // Shortest text that reads back to the same float, in `buf` (64 bytes).
    static std::string_view floatText(float value, char* buf) {
        const float magnitude = std::fabs(value);
        // Fixed notation reads better in a save file; past these magnitudes it
        // would only pile up zeros, so the shortest form (with exponent) is used.
        const bool plain = value == 0.0f || (magnitude >= 1e-5f && magnitude < 1e15f);
        auto res = plain ? std::to_chars(buf, buf + 64, value, std::chars_format::fixed)
                         : std::to_chars(buf, buf + 64, value);
        return std::string_view(buf, static_cast<size_t>(res.ptr - buf));
    }

private:
    // Character data as a reader gives it back; a carriage return would
    // otherwise be read as a line feed.
    std::string_view escaped(std::string_view text) {
        if (text.find_first_of("&<>\r") == std::string_view::npos) return text;
        scratch_.clear();
        for (char c : text) {
            switch (c) {
                case '&': scratch_ += "&amp;"; break;
                case '<': scratch_ += "&lt;"; break;
                case '>': scratch_ += "&gt;"; break;
                case '\r': scratch_ += "&#13;"; break;
                default: scratch_ += c;
            }
        }
        return scratch_;
    }
    void indent() { out_.append(2 * static_cast<size_t>(depth_), ' '); }
    void tag(const char* before, const char* name, const char* after) {
        out_ += before;
        out_ += name;
        out_ += after;
    }

    std::string& out_;
    int depth_;
    std::string scratch_;
};

// ---- reading ----

// Line of a byte offset, for messages a person can act on.
struct Source {
    std::string_view text;
    std::string where(ptrdiff_t offset) const {
        if (offset < 0 || static_cast<size_t>(offset) > text.size()) return "";
        auto line = 1 + std::count(text.begin(), text.begin() + offset, '\n');
        return "line " + std::to_string(line) + ": ";
    }
    [[noreturn]] void fail(pugi::xml_node node, const std::string& what) const {
        throw GameDataReadError(where(node.offset_debug()) + what);
    }
};

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isXmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isXmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The element's character data, comments and child elements left out.
std::string_view textOf(pugi::xml_node node, std::string& scratch) {
    pugi::xml_node first = node.first_child();
    if (!first) return {};
    if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return trimmed(first.value());
    scratch.clear();
    for (pugi::xml_node c = first; c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) scratch += c.value();
    return trimmed(scratch);
}

// Like from_chars, but a leading '+' is allowed, as XML Schema numbers allow
// it; "nan" and "inf" parse, but no saved value is either.
template <class T>
bool parseNumber(std::string_view s, T& out) {
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

// As XML Schema writes a boolean.
bool parseFlag(std::string_view t, bool& out) {
    if (t == "true" || t == "1") out = true;
    else if (t == "false" || t == "0") out = false;
    else return false;
    return true;
}

// Our own files without building a tree: the layout the writer makes, with
// any white space between elements and in the values. It declines (false)
// everything else (a comment, an entity, an attribute, an unknown element,
// another encoding, a bad value), which the tree reader then reads or
// explains; what it accepts is well-formed XML that the tree reader would
// read to the same record.
class QuickReader {
public:
    explicit QuickReader(std::string_view xml) : p_(xml.data()), end_(xml.data() + xml.size()) {}

    bool read(GameData& out) {
        literal("\xEF\xBB\xBF");
        literal("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        skipSpace();
        if (!literal(kRootStartTag) && !literal("<GameData>")) return false;
        GameData g;
        const bool ok = children([&](std::string_view name, bool empty) {
            bool known = false, read = false;
            ForEachGameDataField([&](const auto& field) {
                if (!known && name == field.name) {
                    known = true;
                    read = content(empty, g.*field.member);
                }
            });
            return read;
        });
        if (!ok || !endTag("GameData")) return false;
        skipSpace();
        if (p_ != end_) return false;
        out = std::move(g);
        return true;
    }

private:
    void skipSpace() {
        while (p_ < end_ && isXmlSpace(*p_)) ++p_;
    }
    bool literal(std::string_view s) {
        if (static_cast<size_t>(end_ - p_) < s.size() || std::memcmp(p_, s.data(), s.size()) != 0) return false;
        p_ += s.size();
        return true;
    }
    static bool nameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    // What numbers, flags and item names are made of.
    static bool plainChar(char c) { return nameChar(c) || c == '+' || c == '-' || c == '.' || isXmlSpace(c); }

    // "<name>", "<name/>" or "<name />"; `empty` for the last two.
    bool startTag(std::string_view& name, bool& empty) {
        if (p_ == end_ || *p_ != '<') return false;
        const char* first = ++p_;
        while (p_ < end_ && nameChar(*p_)) ++p_;
        name = std::string_view(first, static_cast<size_t>(p_ - first));
        if (name.empty()) return false;
        skipSpace();
        empty = literal("/>");
        return empty || literal(">");
    }
    bool endTag(std::string_view name) {
        if (!literal("</") || !literal(name)) return false;
        skipSpace();
        return literal(">");
    }
    // The character data up to the next tag, trimmed.
    bool text(std::string_view& out) {
        const char* first = p_;
        while (p_ < end_ && *p_ != '<')
            if (!plainChar(*p_++)) return false;
        out = trimmed(std::string_view(first, static_cast<size_t>(p_ - first)));
        return true;
    }
    // Child elements up to the parent's end tag, each given to f(name, empty)
    // right after its start tag; f reads its content.
    template <class F>
    bool children(F&& f) {
        for (;;) {
            skipSpace();
            if (end_ - p_ >= 2 && p_[0] == '<' && p_[1] == '/') return true;
            std::string_view name;
            bool empty = false;
            if (!startTag(name, empty) || !f(name, empty)) return false;
            if (!empty && !endTag(name)) return false;
        }
    }

    // One overload per value kind of kGameDataFields.
    template <class T>
    bool number(bool empty, T& out) {
        std::string_view t;
        // Anything it cannot take, a number that is not finite too, goes to the tree reader, which says why.
        return !empty && text(t) && parseNumber(t, out);
    }
    bool content(bool empty, int32_t& out) { return number(empty, out); }
    bool content(bool empty, float& out) { return number(empty, out); }
    bool content(bool empty, bool& out) {
        std::string_view t;
        return !empty && text(t) && parseFlag(t, out);
    }
    bool content(bool empty, GameData::IntArray& out) {
        auto values = std::make_shared<std::vector<int32_t>>();
        values->reserve(16);
        if (!empty && !children([&](std::string_view name, bool e) {
                int32_t v = 0;
                if (name != "int" || !content(e, v)) return false;
                values->push_back(v);
                return true;
            }))
            return false;
        out = std::move(values);
        return true;
    }
    bool content(bool empty, glm::vec3& out) {
        glm::vec3 p{0.0f};
        if (!empty && !children([&](std::string_view name, bool e) {
                if (name == "x") return content(e, p.x);
                if (name == "y") return content(e, p.y);
                if (name == "z") return content(e, p.z);
                return false;
            }))
            return false;
        out = p;
        return true;
    }
    bool content(bool empty, GameData::ItemList& out) {
        auto items = std::make_shared<std::vector<Items>>();
        if (!empty && !children([&](std::string_view name, bool e) {
                std::string_view t;
                if (name != "Items" || e || !text(t)) return false;
                const auto item = ItemFromName(t);
                if (item) items->push_back(*item);
                return item.has_value();
            }))
            return false;
        out = std::move(items);
        return true;
    }
    bool content(bool empty, GameData::RemovedList& out) {
        GameData::RemovedList rooms;
        if (!empty && !children([&](std::string_view name, bool e) {
                if (name != "Room") return false;
                GameData::RemovedOpponents room;
                if (!e && !children([&](std::string_view n, bool e2) {
                        if (n == "column") return content(e2, room.column);
                        if (n == "row") return content(e2, room.row);
                        std::string_view t;
                        if (n != "Opponent" || (!e2 && !text(t))) return false;
                        room.names.emplace_back(t);
                        return true;
                    }))
                    return false;
                rooms.push_back(std::move(room));
                return true;
            }))
            return false;
        out = std::move(rooms);
        return true;
    }
    bool content(bool empty, GameData::Facts& out) {
        GameData::Facts facts;
        if (!empty && !children([&](std::string_view name, bool e) {
                bool read = false;
                std::apply([&](const auto&... fact) {
                    ((name == fact.first && !read ? (read = content(e, facts.*fact.second), void()) : void()), ...);
                }, kStoryFactFields);
                return read;
            }))
            return false;
        out = facts;
        return true;
    }

    const char* p_;
    const char* end_;
};

struct Reader {
    Source src;
    std::string scratch;

    std::string quotedText(std::string_view t) const { return eng::log::quoted(t); }

    // `what` names the kind of value a bad text should have been.
    template <class T>
    T readNumber(pugi::xml_node node, const char* what) {
        std::string_view t = textOf(node, scratch);
        T v = 0;
        if (!parseNumber(t, v))
            src.fail(node, std::string("<") + node.name() + "> holds " + quotedText(t) + ", not " + what);
        return v;
    }
    int32_t readInt(pugi::xml_node node) { return readNumber<int32_t>(node, "a 32-bit whole number"); }
    float readFloat(pugi::xml_node node) { return readNumber<float>(node, "a finite number"); }

    // One overload per value kind of kGameDataFields.
    void read(pugi::xml_node node, int32_t& out) { out = readInt(node); }

    void read(pugi::xml_node node, bool& out) {
        std::string_view t = textOf(node, scratch);
        if (!parseFlag(t, out))
            src.fail(node, std::string("<") + node.name() + "> holds " + quotedText(t) + ", not true or false");
    }

    void read(pugi::xml_node node, GameData::IntArray& out) {
        auto values = std::make_shared<std::vector<int32_t>>();
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && std::strcmp(c.name(), "int") == 0) values->push_back(readInt(c));
        out = std::move(values);
    }

    void read(pugi::xml_node node, glm::vec3& out) {
        glm::vec3 p{0.0f};
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            std::string_view n = c.name();
            if (n == "x") p.x = readFloat(c);
            else if (n == "y") p.y = readFloat(c);
            else if (n == "z") p.z = readFloat(c);
        }
        out = p;
    }

    void read(pugi::xml_node node, GameData::ItemList& out) {
        auto items = std::make_shared<std::vector<Items>>();
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || std::strcmp(c.name(), "Items") != 0) continue;
            std::string_view t = textOf(c, scratch);
            auto item = ItemFromName(t);
            if (!item) src.fail(c, "<Items> holds " + quotedText(t) + ", not a known item");
            items->push_back(*item);
        }
        out = std::move(items);
    }

    // Children of a newer game are skipped here too.
    void read(pugi::xml_node node, GameData::RemovedList& out) {
        GameData::RemovedList rooms;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || std::strcmp(c.name(), "Room") != 0) continue;
            GameData::RemovedOpponents room;
            for (pugi::xml_node k = c.first_child(); k; k = k.next_sibling()) {
                if (k.type() != pugi::node_element) continue;
                const std::string_view n = k.name();
                if (n == "column") room.column = readInt(k);
                else if (n == "row") room.row = readInt(k);
                else if (n == "Opponent") room.names.emplace_back(textOf(k, scratch));
            }
            rooms.push_back(std::move(room));
        }
        out = std::move(rooms);
    }

    // A fact left out reads as not yet so; children of a newer game are skipped.
    void read(pugi::xml_node node, GameData::Facts& out) {
        GameData::Facts facts;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const std::string_view n = c.name();
            std::apply([&](const auto&... fact) { ((n == fact.first ? read(c, facts.*fact.second) : void()), ...); },
                       kStoryFactFields);
        }
        out = facts;
    }
};

// A well-formed document whose root is another element: not a save record at
// all, which LoadXml answers with nothing rather than an error.
class WrongRootError : public GameDataReadError {
public:
    using GameDataReadError::GameDataReadError;
};

template <class T>
bool sameValue(const T& a, const T& b) {
    return a == b;
}

template <class T>
bool sameValue(const std::shared_ptr<std::vector<T>>& a, const std::shared_ptr<std::vector<T>>& b) {
    if (!a || !b) return !a && !b;
    return a == b || *a == *b;
}

}  // namespace

bool GameDataKeepsName(std::string_view name) {
    return !name.empty() && name.find('\0') == std::string_view::npos && !isXmlSpace(name.front()) &&
           !isXmlSpace(name.back());
}

std::string GameDataFloatText(float value) {
    char buf[64];
    return std::string(Writer::floatText(value, buf));
}

std::string GameData::ToXmlString() const {
    std::string out;
    out.reserve(rooms ? 16384 : 1024);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    out += kRootStartTag;
    out += '\n';
    Writer w(out, 1);  // the root's children, one level in
    ForEachGameDataField([&](const auto& field) { w.value(field.name, this->*field.member); });
    out += "</GameData>\n";
    return out;
}

GameData GameData::FromXmlString(std::string_view xml) {
    GameData quick;
    if (gamedata::ReadOwnLayout(xml, quick)) return quick;
    return gamedata::ReadAnyLayout(xml);
}

bool gamedata::ReadOwnLayout(std::string_view xml, GameData& out) { return QuickReader(xml).read(out); }

GameData gamedata::ReadAnyLayout(std::string_view xml) {
    Reader r{Source{xml}, {}};
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    if (parsed.status == pugi::status_no_document_element) throw GameDataReadError("no GameData element");
    if (!parsed) throw GameDataReadError(r.src.where(parsed.offset) + "not well-formed XML (" + parsed.description() + ")");

    pugi::xml_node root;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (root) r.src.fail(c, "more than one top-level element");
        root = c;
    }
    if (!root) throw GameDataReadError("no GameData element");
    if (std::string_view(root.name()) != "GameData")
        throw WrongRootError(r.src.where(root.offset_debug()) + "the document holds <" + root.name() +
                             ">, not <GameData>");

    GameData g;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        // Anything not in the table comes from a newer or older game: skipped.
        const std::string_view name = c.name();
        bool known = false;
        ForEachGameDataField([&](const auto& field) {
            if (!known && name == field.name) {
                r.read(c, g.*field.member);
                known = true;
            }
        });
    }
    return g;
}

namespace {

// The bytes of the save at `path`; nothing, with the reason in `why`, for a
// file that cannot be read or is too large to be a save (refused before a
// byte of it is read, however large it claims to be). A pipe or a device in
// its place is refused by the read, without waiting on it.
std::optional<std::string> readSaveBytes(const std::string& path, std::string& why) {
    std::error_code ec;
    if (const uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > GameData::kMaxFileBytes) {
        why = "the file cannot be read (it is larger than " + std::to_string(GameData::kMaxFileBytes >> 20) +
              " MiB, more than any save)";
        return std::nullopt;
    }
    std::optional<std::string> bytes = eng::io::readWholeFile(path, GameData::kMaxFileBytes, &why);  // closed again on return
    if (!bytes) why = "the file cannot be read (" + why + ")";
    return bytes;
}

}  // namespace

std::optional<GameData> GameData::LoadXml(const std::string& path) {
    // A folder in its place is no save; a pipe or a device is refused below.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec)) {
        eng::log::error("GameData.LoadXml(" + path + ") (Line 52): File does not exists!");
        return std::nullopt;
    }
    std::string why;
    std::optional<std::string> bytes = readSaveBytes(path, why);
    if (!bytes) throw GameDataReadError(path + ": " + why);
    try {
        return FromXmlString(*bytes);
    } catch (const WrongRootError& e) {
        eng::log::problem(eng::log::Channel::Error, "GameData.LoadXml(" + path + "): " + e.what());
        return std::nullopt;
    } catch (const GameDataReadError& e) {
        throw GameDataReadError(path + ": " + e.what());
    }
}

bool GameData::SaveXml(const std::string& path, Previous previousIs) const {
    auto failed = [&](const std::string& why) {
        eng::log::problem(eng::log::Channel::Error,
                          "GameData.SaveXml(" + path + ") (Line 69): Unable to save file (Exception: " + why + ")");
        return false;
    };
    try {
        const std::string xml = ToXmlString();

        // A good previous save becomes the backup; a damaged one must not
        // push a good backup out, and is moved aside rather than lost.
        const std::string aside = path + ".unreadable";
        bool movedAside = false;
        if (eng::io::fileExists(path)) {
            std::string unread;
            std::optional<std::string> previous = readSaveBytes(path, unread);
            bool readable = false;
            if (previous && previousIs == Previous::AsRead) {
                try {
                    FromXmlString(*previous);
                    readable = true;
                } catch (const GameDataReadError&) {
                }
            }
            std::string why;
            if (readable) {
                if (!eng::io::replaceFileAtomically(path + ".bak", *previous, &why))
                    eng::log::error("GameData.SaveXml(" + path + "): previous save not kept as backup (" + why + ")");
            } else {
                std::error_code ec;
                std::filesystem::rename(path, aside, ec);  // replaces an older one
                movedAside = !ec;
                if (ec)
                    eng::log::problem(eng::log::Channel::Error,
                                      "GameData.SaveXml(" + path + "): the unreadable save cannot be moved to " +
                                          aside + " (" + ec.message() + ")");
            }
        }

        std::string why;
        if (!eng::io::replaceFileAtomically(path, xml, &why)) {
            // The slot stays as it was, unreadable file and all.
            std::error_code ec;
            if (movedAside) std::filesystem::rename(aside, path, ec);
            return failed(why);
        }
        if (movedAside)
            eng::log::problem(eng::log::Channel::Error,
                              "GameData.SaveXml(" + path + "): the unreadable save was moved to " + aside);
        return true;
    } catch (const std::exception& e) {
        return failed(e.what());
    }
}

bool operator==(const GameData& a, const GameData& b) {
    bool same = true;
    ForEachGameDataField([&](const auto& field) { same = same && sameValue(a.*field.member, b.*field.member); });
    return same;
}
