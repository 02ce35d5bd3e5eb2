// The network thread's check of an event (every byte validated, "en" and "data" found) with our own scanner,
// against simdjson doing the same (a full validating parse, then the two members) where it is installed. The
// receive path keeps the faster.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/JsonScan.h"

#ifdef KT_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

// The flood's mix, as the socket carries it.
const std::vector<std::string> kFrames = {
    R"(["res",{"en":"TC","data":{"card":"Ks","type":0}}])",
    R"(["res",{"en":"SB","data":{"slot":2,"bidType":0,"bid":100}}])",
    R"(["res",{"en":"GSM","data":{"type":"2","sender_name":"Mira","msg":"Well played, everyone at the table"}}])",
    R"(["res",{"en":"NU","data":{"uid":"KT12345678","playerInfo":{"un":"Asha","chips":42000,"pp":"/avatars/3.png"},"active":false,"slot":1}}])",
    R"(["res",{"en":"GST","data":{"time":5000}}])",
    R"(["res",{"en":"WIN","data":{"winnerInfo":[{"slot":2,"winAmount":190,"lostAmount":0},{"slot":3,"winAmount":0,"lostAmount":200}]}}])",
};

constexpr std::array<std::string_view, 2> kNames = {"en", "data"};

void BM_OurScanner(benchmark::State& state) {
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        std::array<std::optional<std::string_view>, 2> found{};
        std::array<std::string_view, 2> head;
        auto args = eng::JsonScan::elements(kFrames[i], head, 1, kNames, found);
        benchmark::DoNotOptimize(args);
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(found);
        bytes += kFrames[i].size();
        if (++i == kFrames.size())
            i = 0;
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_OurScanner);

#ifdef KT_HAVE_SIMDJSON
// Given the same text as the socket gives it: a copy into padded memory is part of its cost.
void BM_Simdjson(benchmark::State& state) {
    simdjson::dom::parser parser;
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        simdjson::padded_string text(kFrames[i]);
        simdjson::dom::element doc;
        if (parser.parse(text).get(doc) == simdjson::SUCCESS) {
            simdjson::dom::element arg = doc.at(1);
            std::string_view en;
            auto error = arg["en"].get(en);
            benchmark::DoNotOptimize(error);
            benchmark::DoNotOptimize(arg["data"]);
        }
        bytes += kFrames[i].size();
        if (++i == kFrames.size())
            i = 0;
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Simdjson);
#endif

} // namespace

BENCHMARK_MAIN();
