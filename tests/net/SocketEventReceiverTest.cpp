#include "net/SocketEventReceiver.h"

#include <gtest/gtest.h>

#include "core/Game_Config.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "support/TestWorld.h"

using eng::Json;

namespace {
struct Dispatcher : ::testing::Test {
    TestWorld t;
    void SetUp() override {
        t.world->load_scene("Loading");
        t.frames(1);
        ASSERT_NE(SocketEventReceiver::Inst, nullptr);
        ASSERT_NE(Game_Config::Instance, nullptr);
    }
    Game_Config& config() { return *Game_Config::Instance; }
    // Delivered the way the connection manager hands it on.
    void deliver(const Json& e) { SocketHandler::Instance->TestResponse(e); }
    void deliver(const char* text) { deliver(Json::parse(text)); }
};
} // namespace

TEST_F(Dispatcher, TheConnectionObjectIsBuiltOnceAndPersists) {
    EXPECT_NE(t.world->persistent_root().find("SocketIO"), nullptr);
    t.world->load_scene("Home");
    t.frames(1);
    t.world->load_scene("Loading");
    t.frames(2);
    int count = 0;
    t.world->each_object([&](eng::Object& o) { count += o.name == "SocketIO"; });
    EXPECT_EQ(count, 1);
}

TEST_F(Dispatcher, SignInCodesTakeTheRejoinFlagFirstInAnyLetterCase) {
    struct {
        const char* ir;
        bool handled;
        bool flag;
    } cases[] = {{"true", true, true}, {"\"True\"", true, true}, {"false", true, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.ir);
        config().IsReJoinTable = !c.flag;
        const size_t rejoins = t.socket.sent_with("RJ").size();
        deliver(SignInAnswerJson("GSP", c.ir));
        // The flag is read before the answer is handled, which spends it on its one "RJ".
        EXPECT_EQ(t.socket.sent_with("RJ").size(), rejoins + (c.flag ? 1 : 0));
        EXPECT_FALSE(config().IsReJoinTable);
        EXPECT_EQ(config()._id, "u1");
        config()._id.clear();
        t.frames(1);
    }
}

TEST_F(Dispatcher, ASignInAnswerWithoutIRIsNotHandled) {
    Json answer = SignInAnswerJson();
    answer.erase("IR");
    deliver(answer);
    EXPECT_TRUE(config().Tables_.empty());
    EXPECT_EQ(config()._id, "");
}

TEST_F(Dispatcher, TheCodeIsReadStrippedAndMatchedExactly) {
    // "logout" matches only in lower case; the capitals are an unknown code.
    t.settings.set_string("isLoginWithSaved", "GSP");
    deliver(R"({"en":"LOGOUT"})");
    EXPECT_TRUE(t.settings.has("isLoginWithSaved"));
    deliver(R"({"en":"logout"})");
    EXPECT_FALSE(t.settings.has("isLoginWithSaved"));
    t.frames(1);
    // An unknown code and an envelope without "en" change nothing, and the next message is handled.
    const long before = eng::Log::lines_written();
    deliver(R"({"en":"NOPE","data":{}})");
    deliver(R"({"data":{"chips":5}})");
    EXPECT_GT(eng::Log::lines_written(), before);
    deliver(SignInAnswerJson());
    EXPECT_EQ(config()._id, "u1");
}

TEST_F(Dispatcher, ACodeWithoutAHandlerIsLoggedOncePerCode) {
    // Each message writes its "Receive" line; a code nothing handles adds one line the first time only.
    auto lines_for = [&](const char* text) {
        const long before = eng::Log::lines_written();
        deliver(text);
        return eng::Log::lines_written() - before;
    };
    EXPECT_EQ(lines_for(R"({"en":"NOPE","data":{"secret":"s3cr3t"}})"), 2);
    EXPECT_EQ(lines_for(R"({"en":"NOPE","data":{}})"), 1);
    EXPECT_EQ(lines_for(R"({"en":"RN","data":{}})"), 2) << "a catalogued code whose handler is not built";
    EXPECT_EQ(lines_for(R"({"en":"RN","data":{}})"), 1);
    EXPECT_EQ(lines_for(R"({"en":"OTHER"})"), 2);
}

TEST_F(Dispatcher, MessagesBehindASceneChangeWaitForTheNewScene) {
    t.sign_in_to_home(SignInAnswerJson());
    t.socket.sent.clear();
    deliver(R"({"en":"logout"})");
    ASSERT_TRUE(t.world->scene_change_pending());
    // Handled at once, this sign-in answer would load "Home" from a scene that is about to go.
    deliver(SignInAnswerJson());
    EXPECT_EQ(t.world->active_scene(), "Home");
    t.frames(1);
    EXPECT_EQ(t.world->active_scene(), "Loading");
    ASSERT_TRUE(t.run_until([&] { return t.world->active_scene() == "Home"; }, 1)) << "released after the change";
}

TEST_F(Dispatcher, AFailingReadStopsTheHandlerAndKeepsWhatItChanged) {
    Json answer = SignInAnswerJson();
    answer["data"]["chips"] = "lots";
    deliver(answer);
    EXPECT_EQ(config().Tables_.size(), 2u);
    EXPECT_EQ(config().ProfilePic, "/avatars/1.png") << "read before the bad member";
    EXPECT_EQ(config().Chips, 0) << "the bad member and what follows are not applied";
    t.frames(1);
    EXPECT_EQ(t.world->active_scene(), "Loading");
}

TEST_F(Dispatcher, PauseAndFocusNoticesSetIsPausedLastOneWins) {
    auto& r = *SocketEventReceiver::Inst;
    t.world->notify_pause(true);
    EXPECT_TRUE(r.isPaused);
    t.world->notify_focus(true);
    EXPECT_FALSE(r.isPaused);
    t.world->notify_focus(false);
    EXPECT_TRUE(r.isPaused);
    t.world->notify_pause(false);
    EXPECT_FALSE(r.isPaused);
}

// A table event that reaches a player at home costs a scan and the log line: no tree, no handler. A join answer's
// followers wait for the table scene, so nothing of a table needs keeping meanwhile.
TEST_F(Dispatcher, TableEventsAwayFromTheTableAreReadOffTheirText) {
    t.world->load_scene("Home");
    t.frames(1);
    const long before = eng::Log::lines_written();
    const char* texts[] = {R"({"en":"TC","data":{"card":"Ks","type":0}})",
                           R"({"en":"GST","data":{"time":5000}})",
                           R"({"en":"SB","data":{"slot":1,"bidType":0,"bid":100}})",
                           R"({"en":"WIN","data":{"winnerInfo":[]}})",
                           R"({"en":"FBST","data":{"time":1}})",
                           R"({"en":"BIDCARD","data":{"card":"7h"}})",
                           R"({"en":"NU","data":{"uid":"p1","playerInfo":{"un":"P","chips":1,"pp":""},"slot":1}})",
                           R"({"en":"GSM","data":{"type":"2","sender_name":"Mira","msg":"hi"}})",
                           R"({"en":"GSM","data":{"type":2,"sender_name":"Mira","msg":"hi"}})",
                           R"({"en":"GSM","data":{"type":1,"sender_name":"Mira","msg":"psst"}})"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto e = eng::JsonText::from_checked(text);
        SocketHandler::Instance->TestResponse(e);
        EXPECT_FALSE(e.has_tree());
    }
    EXPECT_EQ(eng::Log::lines_written() - before, static_cast<long>(std::size(texts))); // no "stopped" line
    EXPECT_EQ(config().Bid_Card, "");
    EXPECT_TRUE(config().Currently_Playing.empty());
}
