#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "platform/desktop/CredentialFile.h"
#include "platform/desktop/LogNotifier.h"
#include "platform/desktop/SettingsStore.h"
#include "platform/desktop/SilentAudio.h"
#include "support/FakeFacebook.h"
#include "support/FakeGallery.h"
#include "support/FakeHttp.h"
#include "support/FakeSocket.h"

// Application facts a test can set.
class FakeApp : public eng::App {
public:
    eng::Platform platform() const override { return platform_kind; }
    std::string version() const override { return "0.1.0"; }
    std::string device_unique_id() override { return device_id; }
    bool network_reachable() const override { return reachable; }
    void keep_awake(bool on) override { awake = on; }
    void quit() override { quit_ = true; }
    bool quit_requested() const override { return quit_; }
    void open_url(const std::string& url) override { opened.push_back(url); }
    void vibrate() override { ++vibrations; }

    eng::Platform platform_kind = eng::Platform::Desktop;
    std::string device_id = "test-device-0001";
    bool reachable = true;
    bool awake = false;
    std::vector<std::string> opened;
    int vibrations = 0;

private:
    bool quit_ = false;
};

// The headless test world: fixed-step clock, doubles of every outside service, the real scenes.
class TestWorld {
public:
    static constexpr double kStep = 1.0 / 60.0;

    explicit TestWorld(bool register_scenes = true);
    ~TestWorld();

    // Runs frames for `seconds` of simulated real time.
    void run(double seconds);
    void frames(int n);
    // Runs frames until `done` or `seconds` pass; returns whether it became true.
    template <class F> bool run_until(F done, double seconds = 10) {
        for (double t = 0; t < seconds; t += kStep) {
            if (done())
                return true;
            world->frame(kStep);
        }
        return done();
    }
    // Starts at "Loading" and goes through discovery and guest sign-in to "Home" with a canned answer.
    void sign_in_to_home(const eng::Json& answer);
    // Presses a button by path or unique name; fails the test when it cannot be pressed.
    void press(const std::string& path);
    eng::Object* find(const std::string& path) const;
    // The paths of the texts under the scene that hold `needle` and would read it as markup.
    std::vector<std::string> markup_with(const std::string& needle) const;

    eng::SettingsStore settings;
    eng::CredentialFile credentials; // in memory
    FakeApp app;
    eng::SilentAudio audio;
    eng::LogNotifier notifier;
    eng::Services services;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<FakeHttp> http;
    FakeSocket socket;
    FakeFacebook facebook;
    FakeGallery gallery;
};

// A sign-in answer with sensible defaults.
eng::Json SignInAnswerJson(const std::string& code = "GSP", const std::string& ir = "false");
// The discovery answer for the default local server.
std::string DiscoveryBody();
