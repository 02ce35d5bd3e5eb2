#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "app/CommandLine.h"
#include "app/SceneList.h"
#include "platform/Backend.h"
#include "platform/BeastSocketIo.h"
#include "platform/CurlHttp.h"
#include "platform/DesktopApp.h"
#include "platform/Log.h"
#include "platform/LogNotifier.h"
#include "platform/ScriptDriver.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/SilentAudio.h"
#include "platform/Version.h"
#include "platform/World.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!cl.parse(argc, argv, error)) {
        std::cerr << "kalvo-tenri: " << error << "\n" << CommandLine::usage();
        return 2;
    }
    if (cl.help) {
        std::cout << CommandLine::usage();
        return 0;
    }
    if (cl.version) {
        std::cout << "kalvo-tenri " << eng::kAppVersion << "\n";
        return 0;
    }
    if (!cl.log.empty() && !eng::Log::open_file(cl.log)) {
        std::cerr << "kalvo-tenri: cannot write the log to " << cl.log << "\n";
        return 2;
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGPIPE, SIG_IGN);

    eng::SettingsStore settings(cl.profile + "/settings.json");
    eng::DesktopApp app(cl.profile, eng::DesktopApp::host_of(cl.server));
    eng::SilentAudio audio;
    eng::LogNotifier notifier;
    eng::Services services;
    services.settings = &settings;
    services.app = &app;
    services.audio = &audio;
    services.notifier = &notifier;
    services.server_base = cl.server;

    auto world = std::make_unique<eng::World>(services);
    if (cl.seed)
        world->random().seed(*cl.seed);
    world->time_scale = static_cast<float>(cl.time_scale);
    eng::CurlHttp http(world->queue());
    eng::BeastSocketIo socket(world->queue());
    services.http = &http;
    services.socket = &socket;

    std::unique_ptr<eng::Backend> backend = std::make_unique<eng::HeadlessBackend>();
    if (!cl.headless)
        eng::Log::write("no window in this build yet: running headless");

    std::unique_ptr<eng::ScriptDriver> driver;
    if (!cl.script.empty()) {
        driver = std::make_unique<eng::ScriptDriver>(*world, *backend, [](const std::string& line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
        if (!driver->open(cl.script)) {
            std::cerr << "kalvo-tenri: cannot read the script " << cl.script << "\n";
            return 2;
        }
    }

    RegisterScenes(*world);
    world->load_scene("Loading");

    using clock = std::chrono::steady_clock;
    const auto frame_time = std::chrono::microseconds(16667);
    auto last = clock::now();
    auto next = last + frame_time;
    while (!g_stop && !app.quit_requested()) {
        if (!backend->pump(*world))
            break;
        const auto now = clock::now();
        world->frame(std::chrono::duration<double>(now - last).count());
        last = now;
        if (driver) {
            driver->tick();
            if (driver->quit_requested())
                break;
        }
        backend->draw(*world);
        std::this_thread::sleep_until(next);
        next += frame_time;
        if (next < clock::now())
            next = clock::now() + frame_time; // fell behind: do not try to catch up
    }

    settings.save();
    // The connection goes first so that no event is queued for a world that is gone.
    socket.close();
    world.reset();
    std::fflush(stdout);
    // A reader blocked on standard input must not hold the process.
    std::_Exit(0);
}
