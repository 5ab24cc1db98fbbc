#include "game/GameData.h"

#include "engine/core/log.h"
#include "engine/io/files.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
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

    // One line, "<name>value</name>", put together apart and appended at
    // once: appending it piece by piece cost more than all the rest.
    void text(std::string_view name, std::string_view value) {
        char line[256];
        const size_t pad = 2 * static_cast<size_t>(depth_);
        const size_t size = pad + 2 * name.size() + value.size() + 6;
        if (size > sizeof line) {
            indent();
            tag("<", name, ">");
            out_ += value;
            tag("</", name, ">\n");
            return;
        }
        char* p = line;
        std::memset(p, ' ', pad);
        p += pad;
        *p++ = '<';
        p = put(p, name);
        *p++ = '>';
        p = put(p, value);
        *p++ = '<';
        *p++ = '/';
        p = put(p, name);
        *p++ = '>';
        *p++ = '\n';
        out_.append(line, size);
    }
    void open(std::string_view name) {
        indent();
        tag("<", name, ">\n");
        ++depth_;
    }
    void close(std::string_view name) {
        --depth_;
        indent();
        tag("</", name, ">\n");
    }
    void empty(std::string_view name) {
        indent();
        tag("<", name, " />\n");
    }

    void value(std::string_view name, int32_t v) {
        char buf[16];
        text(name, std::string_view(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf)));
    }
    void value(std::string_view name, float v) {
        char buf[64];
        text(name, floatText(v, buf));
    }
    void value(std::string_view name, bool v) { text(name, v ? "true" : "false"); }

    void value(std::string_view name, const GameData::IntArray& values) {
        if (!values) return;
        if (values->empty()) return empty(name);
        open(name);
        for (int32_t v : *values) value("int", v);
        close(name);
    }
    void value(std::string_view name, const glm::vec3& p) {
        open(name);
        value("x", p.x);
        value("y", p.y);
        value("z", p.z);
        close(name);
    }
    void value(std::string_view name, const GameData::ItemList& items) {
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
    void value(std::string_view name, const GameData::RemovedList& rooms) {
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
    // A casebook text as it was: blanks at either end become character
    // references, which a reader keeps where it drops white space.
    void exact(std::string_view name, std::string_view text) {
        size_t begin = 0, end = text.size();
        while (begin < end && isBlank(text[begin])) ++begin;
        while (end > begin && isBlank(text[end - 1])) --end;
        std::string v;
        v.reserve(text.size() + 8);
        auto reference = [&](char c) { v += "&#" + std::to_string(static_cast<int>(c)) + ";"; };
        for (size_t i = 0; i < begin; ++i) reference(text[i]);
        v += escaped(text.substr(begin, end - begin));
        for (size_t i = end; i < text.size(); ++i) reference(text[i]);
        this->text(name, v);
    }
    void flag(std::string_view name, bool v) {
        if (v) value(name, v);
    }
    // Left out when null: a save without a casebook stays one.
    void value(std::string_view name, const GameData::Book& book) {
        if (!book) return;
        using Record = GameData::CaseRecord;
        open(name);
        open("Case");
        for (const std::string& step : book->steps) exact("Step", step);
        close("Case");
        open("Clues");
        for (const Record::Clue& c : book->clues) {
            open("Clue");
            exact("Who", c.who);
            exact("Text", c.text);
            close("Clue");
        }
        close("Clues");
        open("People");
        for (const Record::Person& p : book->people) {
            open("Person");
            exact("Name", p.name);
            value("column", p.column);
            value("row", p.row);
            exact("Set", p.set);
            text("Standing", CaseStandingName(p.standing));
            close("Person");
        }
        close("People");
        open("Evidence");
        for (const Record::Exhibit& e : book->evidence) {
            open("Exhibit");
            exact("Kind", e.kind);
            flag("Used", e.used);
            close("Exhibit");
        }
        close("Evidence");
        open("History");
        for (const Record::Line& l : book->history) {
            open("Line");
            exact("Who", l.who);
            exact("Text", l.text);
            flag("Chosen", l.chosen);
            flag("Heard", l.heard);
            close("Line");
        }
        close("History");
        open("Map");
        for (const Record::Cell& c : book->map) {
            open("Cell");
            value("column", c.column);
            value("row", c.row);
            exact("Set", c.set);
            value("Doors", c.doors);
            flag("Opponents", c.opponents);
            flag("People", c.people);
            close("Cell");
        }
        close("Map");
        close(name);
    }
    void value(std::string_view name, const GameData::Facts& facts) {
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
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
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
    void tag(std::string_view before, std::string_view name, std::string_view after) {
        out_ += before;
        out_ += name;
        out_ += after;
    }
    static char* put(char* at, std::string_view s) {
        std::memcpy(at, s.data(), s.size());
        return at + s.size();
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

// How the tree is read: the usual options, with an element's leading
// character data kept in the element itself rather than in a node of its own.
// Nearly every element of a save holds one value, so the tree has half the
// nodes and a value is one step away.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

// Only elements have names in a tree parsed so: no processing instruction,
// declaration or doctype node is kept, and character data has none.
static_assert((kParseOptions & (pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype)) == 0);

// A name compared without measuring it first: names mostly differ early.
bool named(const char* name, const char* want) {
    while (*want != '\0')
        if (*name++ != *want++) return false;
    return *name == '\0';
}

// Calls f(child, name) for each child element of `node`, in order.
template <class F>
void forEachElement(pugi::xml_node node, F&& f) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (const char* name = c.name(); *name != '\0') f(c, name);
}

// The element's character data, child elements left out.
std::string_view textOf(pugi::xml_node node, std::string& scratch) {
    const char* embedded = node.value();
    pugi::xml_node c = node.first_child();
    if (!c) return trimmed(embedded);
    scratch = embedded;
    for (; c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) scratch += c.value();
    return trimmed(scratch);
}

// The element's character data exactly as the file holds it, nothing trimmed.
std::string exactTextOf(pugi::xml_node node) {
    std::string out = node.value();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    return out;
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

// The usual saved number, a few digits with a sign at most and white space
// around them, read straight from the text; anything else is left to
// parseNumber (false). Nine digits cannot overflow.
bool smallInt(const char* p, int32_t& out) {
    while (isXmlSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    int32_t v = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (digits == 9) return false;
        v = v * 10 + (*p - '0');
    }
    while (isXmlSpace(*p)) ++p;
    if (digits == 0 || *p != '\0') return false;
    out = negative ? -v : v;
    return true;
}

// As XML Schema writes a boolean.
bool parseFlag(std::string_view t, bool& out) {
    if (t == "true" || t == "1") out = true;
    else if (t == "false" || t == "0") out = false;
    else return false;
    return true;
}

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
    int32_t readInt(pugi::xml_node node) {
        int32_t v = 0;
        if (smallInt(node.value(), v) && !node.first_child()) return v;
        return readNumber<int32_t>(node, "a 32-bit whole number");
    }
    float readFloat(pugi::xml_node node) { return readNumber<float>(node, "a finite number"); }

    // One overload per value kind of kGameDataFields.
    void read(pugi::xml_node node, int32_t& out) { out = readInt(node); }

    void read(pugi::xml_node node, bool& out) {
        std::string_view t = textOf(node, scratch);
        if (!parseFlag(t, out))
            src.fail(node, std::string("<") + node.name() + "> holds " + quotedText(t) + ", not true or false");
    }

    void read(pugi::xml_node node, GameData::IntArray& out);

    void read(pugi::xml_node node, glm::vec3& out) {
        glm::vec3 p{0.0f};
        forEachElement(node, [&](pugi::xml_node c, const char* n) {
            if (named(n, "x")) p.x = readFloat(c);
            else if (named(n, "y")) p.y = readFloat(c);
            else if (named(n, "z")) p.z = readFloat(c);
        });
        out = p;
    }

    void read(pugi::xml_node node, GameData::ItemList& out) {
        auto items = std::make_shared<std::vector<Items>>();
        forEachElement(node, [&](pugi::xml_node c, const char* n) {
            if (!named(n, "Items")) return;
            std::string_view t = textOf(c, scratch);
            auto item = ItemFromName(t);
            if (!item) src.fail(c, "<Items> holds " + quotedText(t) + ", not a known item");
            items->push_back(*item);
        });
        out = std::move(items);
    }

    // Children of a newer game are skipped here too.
    void read(pugi::xml_node node, GameData::RemovedList& out) {
        GameData::RemovedList rooms;
        forEachElement(node, [&](pugi::xml_node c, const char* n) {
            if (!named(n, "Room")) return;
            GameData::RemovedOpponents room;
            forEachElement(c, [&](pugi::xml_node k, const char* kn) {
                if (named(kn, "column")) room.column = readInt(k);
                else if (named(kn, "row")) room.row = readInt(k);
                else if (named(kn, "Opponent")) room.names.emplace_back(textOf(k, scratch));
            });
            rooms.push_back(std::move(room));
        });
        out = std::move(rooms);
    }

    bool readFlag(pugi::xml_node node) {
        bool v = false;
        read(node, v);
        return v;
    }

    // Children of a newer game are skipped; the bounds are those of a write.
    void read(pugi::xml_node node, GameData::Book& out) {
        using Record = GameData::CaseRecord;
        auto book = std::make_shared<Record>();
        auto each = [&](const char* list, const char* entry, auto&& f) {
            forEachElement(node, [&](pugi::xml_node l, const char* ln) {
                if (!named(ln, list)) return;
                forEachElement(l, [&](pugi::xml_node e, const char* en) {
                    if (named(en, entry)) f(e);
                });
            });
        };
        each("Case", "Step", [&](pugi::xml_node e) { book->steps.push_back(exactTextOf(e)); });
        each("Clues", "Clue", [&](pugi::xml_node e) {
            Record::Clue c;
            forEachElement(e, [&](pugi::xml_node k, const char* kn) {
                if (named(kn, "Who")) c.who = exactTextOf(k);
                else if (named(kn, "Text")) c.text = exactTextOf(k);
            });
            book->clues.push_back(std::move(c));
        });
        each("People", "Person", [&](pugi::xml_node e) {
            Record::Person p;
            forEachElement(e, [&](pugi::xml_node k, const char* kn) {
                if (named(kn, "Name")) p.name = exactTextOf(k);
                else if (named(kn, "column")) p.column = readInt(k);
                else if (named(kn, "row")) p.row = readInt(k);
                else if (named(kn, "Set")) p.set = exactTextOf(k);
                else if (named(kn, "Standing")) {
                    std::string_view t = textOf(k, scratch);
                    auto standing = CaseStandingFromName(t);
                    if (!standing) src.fail(k, "<Standing> holds " + quotedText(t) + ", not TALKS, GONE, SHOT or PAID");
                    p.standing = *standing;
                }
            });
            book->people.push_back(std::move(p));
        });
        each("Evidence", "Exhibit", [&](pugi::xml_node e) {
            Record::Exhibit x;
            forEachElement(e, [&](pugi::xml_node k, const char* kn) {
                if (named(kn, "Kind")) x.kind = exactTextOf(k);
                else if (named(kn, "Used")) x.used = readFlag(k);
            });
            book->evidence.push_back(std::move(x));
        });
        each("History", "Line", [&](pugi::xml_node e) {
            Record::Line l;
            forEachElement(e, [&](pugi::xml_node k, const char* kn) {
                if (named(kn, "Who")) l.who = exactTextOf(k);
                else if (named(kn, "Text")) l.text = exactTextOf(k);
                else if (named(kn, "Chosen")) l.chosen = readFlag(k);
                else if (named(kn, "Heard")) l.heard = readFlag(k);
            });
            book->history.push_back(std::move(l));
        });
        each("Map", "Cell", [&](pugi::xml_node e) {
            Record::Cell c;
            forEachElement(e, [&](pugi::xml_node k, const char* kn) {
                if (named(kn, "column")) c.column = readInt(k);
                else if (named(kn, "row")) c.row = readInt(k);
                else if (named(kn, "Set")) c.set = exactTextOf(k);
                else if (named(kn, "Doors")) c.doors = readInt(k);
                else if (named(kn, "Opponents")) c.opponents = readFlag(k);
                else if (named(kn, "People")) c.people = readFlag(k);
            });
            book->map.push_back(std::move(c));
        });
        book->Bound();
        out = std::move(book);
    }

    // A fact left out reads as not yet so; children of a newer game are skipped.
    void read(pugi::xml_node node, GameData::Facts& out) {
        GameData::Facts facts;
        forEachElement(node, [&](pugi::xml_node c, const char* n) {
            std::apply([&](const auto&... fact) { ((named(n, fact.first) ? read(c, facts.*fact.second) : void()), ...); },
                       kStoryFactFields);
        });
        out = facts;
    }
};

// A room grid is most of a save, so its numbers are read in the library's
// own walk of the tree, which makes half the calls into it that stepping from
// node to node does. A number with more in it than its own text (a child, a
// CDATA section) is read again in full as soon as the walk shows it.
class IntListWalker final : public pugi::xml_tree_walker {
public:
    IntListWalker(Reader& reader, std::vector<int32_t>& values) : reader_(reader), values_(values) {}

    std::exception_ptr failure;  // thrown again once the walk has stopped

    bool for_each(pugi::xml_node& node) override {
        try {
            if (depth() > 0) {
                if (unsure_) values_.back() = reader_.readInt(last_);
                unsure_ = false;
                return true;
            }
            unsure_ = false;
            if (!named(node.name(), "int")) return true;
            int32_t v = 0;
            if (smallInt(node.value(), v)) {
                values_.push_back(v);
                last_ = node;
                unsure_ = true;
            } else {
                values_.push_back(reader_.readInt(node));
            }
            return true;
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    }

private:
    Reader& reader_;
    std::vector<int32_t>& values_;
    pugi::xml_node last_;  // the last number, read from its own text alone
    bool unsure_ = false;  // ... and the walk may yet show it has children
};

void Reader::read(pugi::xml_node node, GameData::IntArray& out) {
    auto values = std::make_shared<std::vector<int32_t>>();
    IntListWalker walker(*this, *values);
    node.traverse(walker);
    if (walker.failure) std::rethrow_exception(walker.failure);
    out = std::move(values);
}

// A well-formed document whose root is another element: not a save record at
// all, which LoadXml answers with nothing rather than an error.
class WrongRootError : public GameDataReadError {
public:
    using GameDataReadError::GameDataReadError;
};

bool sameValue(const GameData::Book& a, const GameData::Book& b) {
    if (!a || !b) return !a && !b;
    return a == b || *a == *b;
}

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

namespace {

constexpr std::array<std::string_view, 4> kStandingNames = {"TALKS", "GONE", "SHOT", "PAID"};

// The longest head of `text` within `max` bytes and before any NUL that
// ends at a whole UTF-8 letter.
void boundText(std::string& text, size_t max) {
    if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    if (text.size() <= max) return;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

template <class T>
void boundList(std::vector<T>& list, size_t max) {
    if (list.size() > max) list.resize(max);
}

}  // namespace

std::string_view CaseStandingName(GameData::CaseRecord::Standing standing) {
    const auto i = static_cast<size_t>(standing);
    return i < kStandingNames.size() ? kStandingNames[i] : std::string_view();
}

std::optional<GameData::CaseRecord::Standing> CaseStandingFromName(std::string_view name) {
    for (size_t i = 0; i < kStandingNames.size(); ++i)
        if (kStandingNames[i] == name) return static_cast<GameData::CaseRecord::Standing>(i);
    return std::nullopt;
}

void GameData::CaseRecord::Bound() {
    constexpr size_t text = kMaxText, name = kMaxName;
    boundList(steps, kMaxSteps);
    for (std::string& s : steps) boundText(s, text);
    boundList(clues, kMaxClues);
    for (Clue& c : clues) boundText(c.who, name), boundText(c.text, text);
    boundList(people, kMaxPeople);
    for (Person& p : people) boundText(p.name, name), boundText(p.set, name);
    boundList(evidence, kMaxEvidence);
    for (Exhibit& e : evidence) boundText(e.kind, name);
    if (history.size() > kMaxHistory)
        history.erase(history.begin(), history.begin() + static_cast<ptrdiff_t>(history.size() - kMaxHistory));
    for (Line& l : history) boundText(l.who, name), boundText(l.text, text);
    boundList(map, kMaxCells);
    for (Cell& c : map) boundText(c.set, name);
}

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
    Reader r{Source{xml}, {}};
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_auto);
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
    forEachElement(root, [&](pugi::xml_node c, const char* name) {
        // Anything not in the table comes from a newer or older game: skipped.
        bool known = false;
        ForEachGameDataField([&](const auto& field) {
            if (!known && named(name, field.name)) {
                r.read(c, g.*field.member);
                known = true;
            }
        });
    });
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
