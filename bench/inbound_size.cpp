// What one inbound message costs against its size: an event whose argument has N members, decoded as the network
// thread does and dispatched at home, where its handler reads it. The time per member must stay flat as N grows
// (the fit is to N: its RMS says how far the figures are from linear; the per-member figure rises only where the
// tree outgrows the processor caches).
#include <string>

#include <benchmark/benchmark.h>

#include "net/SocketHandler.h"
#include "platform/JsonScan.h"
#include "platform/Log.h"
#include "platform/socketio/EngineIoCodec.h"
#include "support/TestWorld.h"

namespace {

std::string wide_object(int64_t members) {
    std::string out = "{";
    for (int64_t i = 0; i < members; ++i)
        out += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
    return out + "}";
}

// The tree of an object of N members.
void BM_TreeOfWideObject(benchmark::State& state) {
    const std::string text = wide_object(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(eng::JsonScan::tree(text));
    state.SetComplexityN(state.range(0));
    state.counters["per_member"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TreeOfWideObject)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A whole message: a chat line at home (its handler builds the tree) with N extra members in its data.
void BM_WideMessageAtHome(benchmark::State& state) {
    TestWorld t;
    t.sign_in_to_home(SignInAnswerJson());
    eng::Log::set_quiet(true);
    std::string data = wide_object(state.range(0));
    data.insert(1, R"("type":"2","sender_name":"Mira","msg":"Good luck!",)");
    const std::string frame = R"(42["res",{"en":"GSM","data":)" + data + "}]";
    for (auto _ : state) {
        eng::EioPacket p = eng::EngineIoCodec::decode(frame);
        SocketHandler::Instance->TestResponse(p.data);
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_member"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WideMessageAtHome)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
