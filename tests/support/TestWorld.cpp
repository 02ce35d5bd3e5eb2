/*
 * Wires the fakes into one world and drives it in fixed steps. The helpers find objects by path,
 * press buttons under the conditions a player would meet, and walk the sign-in up to Home. Work
 * that waits for a frame, such as an HTTP answer, needs run(), frames() or run_until() to go on.
 */
#include "support/TestWorld.h"

#include <functional>

#include <gtest/gtest.h>

#include "app/SceneList.h"
#include "platform/Log.h"
#include "platform/ScriptDriver.h"
#include "platform/Widgets.h"

TestWorld::TestWorld(bool register_scenes) {
    eng::Log::set_quiet(true);
    services.settings = &settings;
    services.credentials = &credentials;
    services.app = &app;
    services.audio = &audio;
    services.notifier = &notifier;
    services.socket = &socket;
    services.facebook = &facebook;
    services.gallery = &gallery;
    world = std::make_unique<eng::World>(services);
    // A fixed seed repeats the same random sequence in each test.
    world->random().seed(1);
    // This and the picture worker need the world's queue, so the world is built first;
    // services.http is then set before any scene is registered.
    http = std::make_unique<FakeHttp>(world->queue());
    gallery.worker = std::make_unique<eng::PictureWorker>(world->queue());
    services.http = http.get();
    if (register_scenes)
        RegisterScenes(*world);
}

TestWorld::~TestWorld() {
    gallery.worker.reset();
    // Ended here, while the services still exist: as a plain member the world would outlive
    // socket, facebook and gallery, which are declared after it.
    world.reset();
}

void TestWorld::run(double seconds) {
    // Repeated addition of 1/60 gathers rounding error; the margin prevents an extra frame, so
    // run(0.5) makes 30.
    for (double t = 0; t < seconds - 1e-9; t += kStep)
        world->frame(kStep);
}

void TestWorld::frames(int n) {
    for (int i = 0; i < n; ++i)
        world->frame(kStep);
}

eng::Object* TestWorld::find(const std::string& path) const {
    std::string reason;
    return eng::ScriptDriver::resolve(*world, path, reason);
}

// A failed ASSERT leaves only this function: the calling test carries on with the failure
// recorded.
void TestWorld::press(const std::string& path) {
    eng::Object* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->seen()) << path << " is not seen";
    // Under a popup a person cannot reach it (busy overlays are left to the tests of their requests).
    world->popups().sync();
    const eng::Object* over = world->popups().over(*o);
    ASSERT_EQ(over, nullptr) << path << " is under " << over->path();
    auto* b = o->get<eng::Button>();
    ASSERT_NE(b, nullptr) << path << " is not a button";
    ASSERT_TRUE(b->interactable) << path << " is not interactable";
    b->click();
}

std::vector<std::string> TestWorld::markup_with(const std::string& needle) const {
    std::vector<std::string> found;
    std::function<void(const eng::Object&)> walk = [&](const eng::Object& o) {
        if (auto* text = o.get<eng::Text>(); text && text->rich && text->text.find(needle) != std::string::npos)
            found.push_back(o.path());
        for (const auto& child : o.children())
            walk(*child);
    };
    walk(world->scene_root());
    return found;
}

std::string DiscoveryBody() {
    return R"({"info":{"proto":"http","host":"127.0.0.1","port":8001,"ads":[{"name":"Rummy","pn":"com.example.rummy","url":"/promo/1.png"}]}})";
}

eng::Json SignInAnswerJson(const std::string& code, const std::string& ir) {
    // The code goes inside quotes but ir goes in as it is, so ir must be a JSON value: false gives
    // a boolean, and a string needs its own quotes.
    return eng::Json::parse(R"({"en":")" + code + R"(","IR":)" + ir + R"(,
      "gameTableInfo":[{"_id":"T1","tblname":"Classic","tblbet_value":"10"},{"_id":"T2","tblname":"Silver","tblbet_value":100}],
      "data":{"_id":"u1","un":"Guest123","uid":"U-1","userID":"1001","is_robot":false,"coins":0,"pp":"/avatars/1.png",
              "chips":5000,"result":{"gp":3,"gw":1},"roomId":"R9"}})");
}

void TestWorld::sign_in_to_home(const eng::Json& answer) {
    // The route must be there before "Loading" starts, or discovery would be refused.
    http->route_body("http://127.0.0.1:8001/chooseServer/android/0.1.0", DiscoveryBody());
    settings.set_string("isLoginWithSaved", "GSP");
    world->load_scene("Loading");
    // An event raised without a handler is dropped, so wait until the game has subscribed.
    ASSERT_TRUE(run_until([&] { return socket.handlers.count("open") > 0; }, 3)) << "the connection never started";
    socket.raise("open");
    socket.raise("connect");
    ASSERT_TRUE(run_until([&] { return !socket.sent_with("GSP").empty(); }, 3)) << "no sign-in request";
    socket.receive(answer);
    ASSERT_TRUE(run_until([&] { return world->active_scene() == "Home"; }, 2)) << "never reached Home";
}
