// Decode and dispatch of recorded inbound envelopes: the frame as it comes off the socket, decoded as the network
// thread does and handed to the dispatcher at home, as the connection manager does. Prints messages per second
// and the heap allocations a message costs (counted by the operator new below; the target at home is none).
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/socketio/EngineIoCodec.h"
#include "support/TestWorld.h"

namespace {
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// These are the replaced operator new's partners: the compiler cannot tell.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// A deal's worth of table traffic, as the server writes it.
const std::vector<std::string> kRecorded = {
    R"({"en":"GST","data":{"time":5000}})",
    R"({"en":"BIDCARD","data":{"card":"7h"}})",
    R"({"en":"FBST","data":{"time":10000}})",
    R"({"en":"SB","data":{"slot":2,"bidType":0,"bid":100}})",
    R"({"en":"SB","data":{"slot":"3","bidType":"1","bid":"200"}})",
    R"({"en":"GSM","data":{"type":"2","sender_name":"Mira","msg":"Good luck!"}})",
    R"({"en":"TC","data":{"card":"Ks","type":0}})",
    R"({"en":"TC","data":{"card":"2d","type":1}})",
    R"({"en":"SBST","data":{"time":10000}})",
    R"({"en":"TC","data":{"card":"9c","type":0}})",
    R"({"en":"TC","data":{"card":"7s","type":1}})",
    R"({"en":"WIN","data":{"winnerInfo":[{"slot":2,"winAmount":0,"lostAmount":100},{"slot":3,"winAmount":400,"lostAmount":0}]}})",
    R"({"en":"NOPE","data":{}})",
};

void BM_DecodeAndDispatch(benchmark::State& state) {
    TestWorld t;
    t.sign_in_to_home(SignInAnswerJson());
    eng::Log::set_quiet(true);
    std::vector<std::string> frames;
    for (auto& text : kRecorded)
        frames.push_back("42[\"res\"," + text + "]");
    size_t i = 0;
    // The spent text's buffer goes to the next message, as the socket hands buffers back.
    std::string room;
    const long before = allocations.load();
    for (auto _ : state) {
        eng::EioPacket p = eng::EngineIoCodec::decode(frames[i], std::move(room));
        SocketHandler::Instance->TestResponse(p.data);
        room = p.data.release();
        if (++i == frames.size())
            i = 0;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["allocs_per_msg"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["msgs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAndDispatch);

} // namespace

BENCHMARK_MAIN();
