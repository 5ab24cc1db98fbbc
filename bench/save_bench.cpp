// Cost of the save record's XML on top of the parser itself: writing and
// reading a full record through GameData against printing and parsing the
// same document with bare pugixml, all in memory. The whole save to disk and
// the load from it are timed apart: their temporary file, syncs and renames
// are the disk's cost, not the document's, and stay out of the ratios.
#include "game/GameData.h"
#include "tests/support/sample_records.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

const GameData& record() {
    static const GameData g = testing_support::fullRecord();
    return g;
}

const std::string& document() {
    static const std::string xml = record().ToXmlString();
    return xml;
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Each side of a ratio is timed this many times and its fastest kept: other
// work on the machine only ever adds time.
constexpr int kRepetitions = 5;

void BM_WriteGameData(benchmark::State& state) {
    for (auto _ : state) {
        std::string xml = record().ToXmlString();
        benchmark::DoNotOptimize(xml.data());
    }
}
BENCHMARK(BM_WriteGameData)->Repetitions(kRepetitions);

void BM_WriteBarePugixml(benchmark::State& state) {
    pugi::xml_document doc;
    doc.load_string(document().c_str(), pugi::parse_default | pugi::parse_declaration);
    for (auto _ : state) {
        StringWriter w;
        doc.save(w, "  ", pugi::format_indent, pugi::encoding_utf8);
        benchmark::DoNotOptimize(w.out.data());
    }
}
BENCHMARK(BM_WriteBarePugixml)->Repetitions(kRepetitions);

void BM_ReadGameData(benchmark::State& state) {
    for (auto _ : state) {
        GameData g = GameData::FromXmlString(document());
        benchmark::DoNotOptimize(g.rooms.get());
    }
}
BENCHMARK(BM_ReadGameData)->Repetitions(kRepetitions);

void BM_ReadBarePugixml(benchmark::State& state) {
    for (auto _ : state) {
        pugi::xml_document doc;
        auto result = doc.load_buffer(document().data(), document().size());
        benchmark::DoNotOptimize(result.status);
    }
}
BENCHMARK(BM_ReadBarePugixml)->Repetitions(kRepetitions);

// The save as the game writes it: the previous one kept as backup, the
// temporary file, its sync, the rename and the folder's sync.
void BM_SaveXmlToDisk(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tolvane-save-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "SaveFile.xml").string();
    for (auto _ : state) benchmark::DoNotOptimize(record().SaveXml(path));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveXmlToDisk)->Unit(benchmark::kMicrosecond);

void BM_LoadXmlFromDisk(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tolvane-load-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "SaveFile.xml").string();
    record().SaveXml(path);
    for (auto _ : state) benchmark::DoNotOptimize(GameData::LoadXml(path));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadXmlFromDisk)->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each benchmark's fastest time per iteration, in seconds.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double t = run.real_accumulated_time / static_cast<double>(run.iterations);
            auto [it, first] = times.emplace(run.run_name.function_name, t);
            if (!first) it->second = std::min(it->second, t);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A filtered-out pair has no ratio.
    constexpr double kTarget = 1.5;
    auto printRatio = [&](const char* label, const char* ours, const char* bare) {
        auto a = reporter.times.find(ours);
        auto b = reporter.times.find(bare);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            std::printf("%s ratio n/a\n", label);
        else
            std::printf("%s ratio %.2f (target at most %.1f)\n", label, a->second / b->second, kTarget);
    };
    printRatio("write", "BM_WriteGameData", "BM_WriteBarePugixml");
    printRatio("read", "BM_ReadGameData", "BM_ReadBarePugixml");
    std::printf("both in memory: no file, no sync\n");
    // What the disk adds, for the record.
    auto printDisk = [&](const char* label, const char* whole, const char* text) {
        auto a = reporter.times.find(whole);
        auto b = reporter.times.find(text);
        if (a != reporter.times.end() && b != reporter.times.end() && a->second > 0)
            std::printf("%s: %.3f ms, the document alone %.3f ms\n", label, 1e3 * a->second, 1e3 * b->second);
    };
    printDisk("a whole save to disk (backup, temporary file, syncs, renames)", "BM_SaveXmlToDisk", "BM_WriteGameData");
    printDisk("a load from disk", "BM_LoadXmlFromDisk", "BM_ReadGameData");
    return 0;
}
