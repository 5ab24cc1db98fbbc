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

constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

// ---- writing ----

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void addText(pugi::xml_node parent, const char* name, const char* text) {
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text);
}

void addInt(pugi::xml_node parent, const char* name, int32_t value) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, value);
    *res.ptr = '\0';
    addText(parent, name, buf);
}

void addFloat(pugi::xml_node parent, const char* name, float value) {
    addText(parent, name, GameDataFloatText(value).c_str());
}

void addValue(pugi::xml_node parent, const char* name, int32_t value) { addInt(parent, name, value); }

void addValue(pugi::xml_node parent, const char* name, bool value) {
    addText(parent, name, value ? "true" : "false");
}

void addValue(pugi::xml_node parent, const char* name, const GameData::IntArray& values) {
    if (!values) return;
    pugi::xml_node node = parent.append_child(name);
    for (int32_t v : *values) addInt(node, "int", v);
}

void addValue(pugi::xml_node parent, const char* name, const glm::vec3& p) {
    pugi::xml_node node = parent.append_child(name);
    addFloat(node, "x", p.x);
    addFloat(node, "y", p.y);
    addFloat(node, "z", p.z);
}

void addValue(pugi::xml_node parent, const char* name, const GameData::ItemList& items) {
    if (!items) return;
    pugi::xml_node list = parent.append_child(name);
    for (Items item : *items) {
        std::string_view itemName = ItemName(item);
        // Never write a file that could not be read back.
        if (itemName.empty())
            throw std::invalid_argument("the inventory holds an unknown item (" +
                                        std::to_string(static_cast<int>(item)) + ")");
        addText(list, "Items", std::string(itemName).c_str());
    }
}

void addValue(pugi::xml_node parent, const char* name, const GameData::Facts& facts) {
    pugi::xml_node node = parent.append_child(name);
    std::apply([&](const auto&... fact) { (addValue(node, fact.first, facts.*fact.second), ...); }, kStoryFactFields);
}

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

// Like from_chars, but a leading '+' is allowed, as XML Schema numbers allow it.
template <class T>
bool parseNumber(std::string_view s, T& out) {
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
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
        bool ok = parseNumber(t, v);
        // "nan" and "inf" parse, but no position in a room is either.
        if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(v);
        if (!ok)
            src.fail(node, std::string("<") + node.name() + "> holds " + quotedText(t) + ", not " + what);
        return v;
    }
    int32_t readInt(pugi::xml_node node) { return readNumber<int32_t>(node, "a 32-bit whole number"); }
    float readFloat(pugi::xml_node node) { return readNumber<float>(node, "a finite number"); }

    // One overload per value kind of kGameDataFields.
    void read(pugi::xml_node node, int32_t& out) { out = readInt(node); }

    void read(pugi::xml_node node, bool& out) {
        std::string_view t = textOf(node, scratch);
        if (t == "true" || t == "1") out = true;
        else if (t == "false" || t == "0") out = false;
        else src.fail(node, std::string("<") + node.name() + "> holds " + quotedText(t) + ", not true or false");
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

std::string GameDataFloatText(float value) {
    char buf[64];
    const float magnitude = std::fabs(value);
    // Fixed notation reads better in a save file; past these magnitudes it
    // would only pile up zeros, so the shortest form (with exponent) is used.
    const bool plain = value == 0.0f || (magnitude >= 1e-5f && magnitude < 1e15f);
    auto res = plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string GameData::ToXmlString() const {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";

    pugi::xml_node root = doc.append_child("GameData");
    root.append_attribute("xmlns:xsi") = kXsiNamespace;
    root.append_attribute("xmlns:xsd") = kXsdNamespace;
    ForEachGameDataField([&](const auto& field) { addValue(root, field.name, this->*field.member); });

    StringWriter writer;
    writer.out.reserve(rooms ? 12000 : 1024);
    doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    return std::move(writer.out);
}

GameData GameData::FromXmlString(std::string_view xml) {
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

std::optional<GameData> GameData::LoadXml(const std::string& path) {
    if (!eng::io::fileExists(path)) {
        eng::log::error("GameData.LoadXml(" + path + ") (Line 52): File does not exists!");
        return std::nullopt;
    }
    std::optional<std::string> bytes = eng::io::readWholeFile(path);  // closed again on return
    if (!bytes) throw GameDataReadError(path + ": the file cannot be read");
    try {
        return FromXmlString(*bytes);
    } catch (const WrongRootError& e) {
        eng::log::problem(eng::log::Channel::Error, "GameData.LoadXml(" + path + "): " + e.what());
        return std::nullopt;
    } catch (const GameDataReadError& e) {
        throw GameDataReadError(path + ": " + e.what());
    }
}

bool GameData::SaveXml(const std::string& path) const {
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
            std::optional<std::string> previous = eng::io::readWholeFile(path);
            bool readable = false;
            if (previous) {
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
