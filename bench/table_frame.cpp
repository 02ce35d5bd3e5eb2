// Game-logic time of one frame at a busy table: five seated players, 40 cards on the rows, every seat's turn ring
// running, coins flying from every seat and a chat bubble over every seat. Headless; prints the time per frame.
#include <string>

#include <benchmark/benchmark.h>

#include "net/SocketHandler.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "support/TestWorld.h"
#include "table/Player_Manager.h"

namespace {

using eng::Json;

void deliver(const std::string& code, Json data) {
    SocketHandler::Instance->TestResponse(Json{{"en", code}, {"data", std::move(data)}});
}

Json seat(const std::string& uid, const std::string& name, int slot) {
    return {{"uid", uid},
            {"playerInfo", {{"un", name}, {"chips", 50000}, {"pp", "/avatars/1.png"}}},
            {"active", true},
            {"slot", slot},
            {"is_robot", uid != "u1"},
            {"andarCardBid", 0},
            {"baharCardBid", 0}};
}

// A coin from every seat and a bubble over every seat.
void table_traffic() {
    for (int s = 0; s < 5; ++s) {
        deliver("SB", {{"slot", s}, {"bidType", s % 2}, {"bid", 100}});
        deliver("GSM", {{"type", "2"},
                        {"sender_name", s == 0 ? "Guest123" : "Robot" + std::to_string(s)},
                        {"msg", "Good luck everyone, may the best side win!"}});
    }
}

void BM_BusyDealFrame(benchmark::State& state) {
    TestWorld t;
    t.sign_in_to_home(SignInAnswerJson());
    eng::Log::set_quiet(true);
    Json players = Json::array({seat("u1", "Guest123", 0)});
    for (int s = 1; s < 5; ++s)
        players.push_back(seat("r" + std::to_string(s), "Robot" + std::to_string(s), s));
    deliver("JT",
            {{"_id", "R1"}, {"players", players}, {"tinfo", {{"_id", "T3"}, {"tblbet_value", 100}}}, {"igs", false}});
    t.run_until([&] { return Player_Manager::Inst != nullptr; }, 2);
    t.frames(2);
    deliver("GST", {{"time", 1000}});
    deliver("BIDCARD", {{"card", "Kh"}});
    t.run(1.2);
    const char* ranks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (int i = 0; i < 40; ++i) {
        deliver("TC", {{"card", std::string(ranks[i % 10]) + "scdh"[i / 10]}, {"type", i % 2}});
        t.frames(2);
    }
    t.run(1.0);
    deliver("FBST", {{"time", 1000000}});

    long frame = 0;
    // The reported time is one frame's game logic (the backend draws nothing here).
    for (auto _ : state) {
        if (frame++ % 30 == 0)
            table_traffic(); // coins live 0.5 s, bubbles 2 s: keep both in flight
        t.world->frame(TestWorld::kStep);
    }
}
BENCHMARK(BM_BusyDealFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
