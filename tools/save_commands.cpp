#include "tools/save_commands.h"

#include "engine/core/log.h"
#include "engine/io/files.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace tolvane {
namespace {

// The float's save-file text as a JSON number, so 0.022 shows as 0.022
// rather than as the nearest double's 0.02199999988079071.
double jsonNumber(float value) { return std::strtod(GameDataFloatText(value).c_str(), nullptr); }

// One overload per value kind of kGameDataFields; absent arrays and lists are null.
nlohmann::ordered_json toJson(int32_t value) { return value; }
nlohmann::ordered_json toJson(bool value) { return value; }

nlohmann::ordered_json toJson(const GameData::IntArray& values) {
    if (!values) return nullptr;
    return nlohmann::ordered_json(*values);
}

nlohmann::ordered_json toJson(const glm::vec3& p) {
    return {{"x", jsonNumber(p.x)}, {"y", jsonNumber(p.y)}, {"z", jsonNumber(p.z)}};
}

// Items by name, a value outside the enum by its number.
nlohmann::ordered_json toJson(const GameData::ItemList& items) {
    if (!items) return nullptr;
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (Items item : *items) {
        std::string_view name = ItemName(item);
        if (name.empty())
            out.push_back(static_cast<int>(item));
        else
            out.push_back(std::string(name));
    }
    return out;
}

nlohmann::ordered_json toJson(const GameData::RemovedList& rooms) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const GameData::RemovedOpponents& room : rooms)
        out.push_back({{"column", room.column}, {"row", room.row}, {"names", room.names}});
    return out;
}

nlohmann::ordered_json toJson(const GameData::Facts& facts) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    std::apply([&](const auto&... fact) { ((out[fact.first] = toJson(facts.*fact.second)), ...); }, kStoryFactFields);
    return out;
}

// The casebook as its element holds it; null when the record has none.
nlohmann::ordered_json toJson(const GameData::Book& book) {
    if (!book) return nullptr;
    using Json = nlohmann::ordered_json;
    Json clues = Json::array(), people = Json::array(), evidence = Json::array(), history = Json::array(),
         map = Json::array();
    for (const auto& c : book->clues) clues.push_back({{"who", c.who}, {"text", c.text}});
    for (const auto& p : book->people)
        people.push_back({{"name", p.name},
                          {"column", p.column},
                          {"row", p.row},
                          {"set", p.set},
                          {"standing", CaseStandingName(p.standing)}});
    for (const auto& e : book->evidence) evidence.push_back({{"kind", e.kind}, {"used", e.used}});
    for (const auto& l : book->history)
        history.push_back({{"who", l.who}, {"text", l.text}, {"chosen", l.chosen}, {"heard", l.heard}});
    for (const auto& c : book->map)
        map.push_back({{"column", c.column}, {"row", c.row}, {"set", c.set}, {"doors", c.doors}, {"opponents", c.opponents}, {"people", c.people}});
    return {{"case", book->steps}, {"clues", std::move(clues)},     {"people", std::move(people)},
            {"evidence", std::move(evidence)}, {"history", std::move(history)}, {"map", std::move(map)}};
}

// Error lines stay single lines even when they quote file contents.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

nlohmann::ordered_json saveToJson(const GameData& g) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    ForEachGameDataField([&](const auto& field) { j[field.name] = toJson(g.*field.member); });
    return j;
}

namespace {

// Loads `file`, or writes one error line and gives nothing. The reader's
// own log lines would say it a second time.
std::optional<GameData> load(const std::string& file, std::ostream& err) {
    const eng::log::ScopedTerminal quiet(eng::log::Terminal::Nothing);
    try {
        std::optional<GameData> data = GameData::LoadXml(file);
        if (!data && eng::io::fileExists(file))
            err << "error: " << oneLine(file) << " holds no GameData record\n";
        else if (!data)
            err << "error: no save file at " << oneLine(file) << "\n";
        return data;
    } catch (const GameDataReadError& e) {
        err << "error: " << oneLine(e.what()) << "\n";
        return std::nullopt;
    }
}

}  // namespace

int showSave(const std::string& file, std::ostream& out, std::ostream& err) {
    std::optional<GameData> data = load(file, err);
    if (!data) return 1;
    // Names are the file's bytes, which need not be UTF-8.
    out << saveToJson(*data).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    out.flush();
    return 0;
}

int rewriteSave(const std::string& in, const std::string& outFile, std::ostream& err) {
    std::optional<GameData> data = load(in, err);
    if (!data) return 1;
    if (!data->SaveXml(outFile)) {
        err << "error: cannot write " << oneLine(outFile) << "\n";
        return 1;
    }
    return 0;
}

void addSaveCommands(CLI::App& app, int& exitCode, std::ostream& out, std::ostream& err) {
    CLI::App* save = app.add_subcommand("save", "Look into and rewrite save files");
    save->require_subcommand(1);

    // The option values must live as long as the app does.
    auto showFile = std::make_shared<std::string>();
    CLI::App* show = save->add_subcommand("show", "Print a save file as JSON");
    show->add_option("FILE", *showFile, "The save file")->required();
    show->callback([showFile, &exitCode, &out, &err] { exitCode = showSave(*showFile, out, err); });

    auto files = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* rewrite = save->add_subcommand("rewrite", "Read a save file and write it out again");
    rewrite->add_option("IN", files->first, "The save file to read")->required();
    rewrite->add_option("OUT", files->second, "Where to write it")->required();
    rewrite->callback([files, &exitCode, &err] { exitCode = rewriteSave(files->first, files->second, err); });
}

}  // namespace tolvane
