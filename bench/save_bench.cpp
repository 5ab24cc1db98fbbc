// Cost of the save record's XML on top of the parser itself: writing and
// reading a full record through GameData against printing and parsing the
// same document with bare pugixml.
#include "game/GameData.h"
#include "tests/support/sample_records.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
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

void BM_WriteGameData(benchmark::State& state) {
    for (auto _ : state) {
        std::string xml = record().ToXmlString();
        benchmark::DoNotOptimize(xml.data());
    }
}
BENCHMARK(BM_WriteGameData);

void BM_WriteBarePugixml(benchmark::State& state) {
    pugi::xml_document doc;
    doc.load_string(document().c_str(), pugi::parse_default | pugi::parse_declaration);
    for (auto _ : state) {
        StringWriter w;
        doc.save(w, "  ", pugi::format_indent, pugi::encoding_utf8);
        benchmark::DoNotOptimize(w.out.data());
    }
}
BENCHMARK(BM_WriteBarePugixml);

void BM_ReadGameData(benchmark::State& state) {
    for (auto _ : state) {
        GameData g = GameData::FromXmlString(document());
        benchmark::DoNotOptimize(g.rooms.get());
    }
}
BENCHMARK(BM_ReadGameData);

void BM_ReadBarePugixml(benchmark::State& state) {
    for (auto _ : state) {
        pugi::xml_document doc;
        auto result = doc.load_buffer(document().data(), document().size());
        benchmark::DoNotOptimize(result.status);
    }
}
BENCHMARK(BM_ReadBarePugixml);

// Prints as usual and keeps each benchmark's time per iteration.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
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
    auto printRatio = [&](const char* label, const char* ours, const char* bare) {
        auto a = reporter.times.find(ours);
        auto b = reporter.times.find(bare);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            std::printf("%s ratio n/a\n", label);
        else
            std::printf("%s ratio %.2f\n", label, a->second / b->second);
    };
    printRatio("write", "BM_WriteGameData", "BM_WriteBarePugixml");
    printRatio("read", "BM_ReadGameData", "BM_ReadBarePugixml");
    return 0;
}
