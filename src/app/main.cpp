#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "app/CommandLine.h"
#include "app/Narrator.h"
#include "app/SceneList.h"
#include "app/SessionTape.h"
#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/ScriptDriver.h"
#include "platform/Services.h"
#include "platform/Toast.h"
#include "platform/Version.h"
#include "platform/World.h"
#include "platform/desktop/BeastHttp.h"
#include "platform/desktop/CredentialFile.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/DesktopFacebook.h"
#include "platform/desktop/DesktopGallery.h"
#include "platform/desktop/DesktopModule.h"
#include "platform/desktop/LogNotifier.h"
#include "platform/desktop/SecretServiceCredentials.h"
#include "platform/desktop/SettingsStore.h"
#include "platform/desktop/SilentAudio.h"
#include "platform/desktop/ads/AdSimulation.h"
#include "platform/desktop/ads/SimulatedPrimaryAds.h"
#include "platform/desktop/ads/SimulatedSecondaryAds.h"
#include "platform/socketio/BeastSocketIo.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}
// The automation driver's answers and the narration share standard output.
void print_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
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
    // Dates (the chips history) are written in the user's own form.
    std::setlocale(LC_TIME, "");
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGPIPE, SIG_IGN);

    const std::string profile_problem = CommandLine::profile_problem(cl.profile);
    if (!profile_problem.empty())
        eng::Log::write("profile folder " + cl.profile + " cannot be written (" + profile_problem +
                        "): settings and the remembered login are not kept");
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
    // The desktop's secret store where one answers, else a file of their own; the file also takes over if the store
    // fails later.
    eng::CredentialFile credential_file(cl.profile + "/" + eng::CredentialFile::kFileName);
    std::unique_ptr<eng::SecretServiceCredentials> secret_store;
    if (eng::SecretServiceCredentials::answers())
        secret_store = std::make_unique<eng::SecretServiceCredentials>(cl.profile, credential_file);
    services.credentials = secret_store ? static_cast<eng::Credentials*>(secret_store.get()) : &credential_file;

    // The simulated advertising networks: filled as the command line says, else as the profile's setting.
    eng::AdSimulation ad_simulation;
    if (!ad_simulation.parse(cl.ads.empty() ? settings.get_string("Ad_Simulation") : cl.ads, error)) {
        if (!cl.ads.empty()) {
            std::cerr << "kalvo-tenri: --ads: " << error << "\n";
            return 2;
        }
        eng::Log::write("setting Ad_Simulation ignored: " + error);
    }
    eng::SimulatedPrimaryAds primary_ads(ad_simulation);
    eng::SimulatedSecondaryAds secondary_ads(ad_simulation);
    services.primary_ads = &primary_ads;
    services.secondary_ads = &secondary_ads;

    auto world = std::make_unique<eng::World>(services);
    if (cl.seed)
        world->random().seed(*cl.seed);
    world->time_scale = static_cast<float>(cl.time_scale);
    eng::BeastHttp http(world->queue());
    // The Engine.IO protocol: found per server unless the profile forces one.
    eng::BeastSocketIoOptions socket_options;
    if (const std::string protocol = settings.get_string("SocketIO_Protocol", "auto");
        protocol == "3" || protocol == "4")
        socket_options.protocol = protocol[0] - '0';
    else if (protocol != "auto")
        eng::Log::write("setting SocketIO_Protocol ignored: '" + protocol + "' (auto, 3 or 4)");
    eng::BeastSocketIo socket(world->queue(), socket_options);
    services.http = &http;
    services.socket = &socket;
    eng::DesktopGallery gallery(world->queue());
    services.gallery = &gallery;
    SessionTape tape;
    if (!tape.open(cl, services, *world, settings, print_line, error)) {
        std::cerr << "kalvo-tenri: " << error << "\n";
        return 2;
    }
    // Both Facebook addresses are settings; by default the local game server emulates them.
    eng::DesktopFacebookOptions fb_options;
    fb_options.dialog_base = settings.get_string("Facebook_Dialog_Base", cl.server);
    fb_options.graph_base = settings.get_string("Facebook_Graph_Base", cl.server);
    eng::DesktopFacebook facebook(world->queue(), http, fb_options, services.credentials);
    services.facebook = &facebook;

    std::unique_ptr<eng::Backend> backend = std::make_unique<eng::HeadlessBackend>();
#ifdef KT_HAVE_SDL
    // A window unless told otherwise or there is no display; sound and desktop notifications come with it. The
    // window libraries live in a module loaded only then, so that a headless run never maps them.
    eng::DesktopModule desktop;
    if (!cl.headless) {
        std::string reason;
        if (eng::DesktopModule::open(desktop, reason)) {
            backend = std::move(desktop.backend);
            if (desktop.audio)
                services.audio = desktop.audio.get();
            services.notifier = desktop.notifier.get();
        } else {
            eng::Log::write(reason + ": running headless");
        }
    }
#else
    if (!cl.headless)
        eng::Log::write("no window in this build: running headless");
#endif

    std::unique_ptr<eng::ScriptDriver> driver;
    if (!cl.script.empty()) {
        driver = std::make_unique<eng::ScriptDriver>(*world, *backend, print_line);
        if (!driver->open(cl.script)) {
            std::cerr << "kalvo-tenri: cannot read the script " << cl.script << "\n";
            return 2;
        }
    }

    // Reads the ledger once a frame, after the frame's messages have written it.
    std::unique_ptr<Narrator> narrator;
    if (cl.narrate)
        narrator = std::make_unique<Narrator>(print_line);

    RegisterScenes(*world);
    world->load_scene("Loading");
    if (!profile_problem.empty())
        eng::Toast::show("Your profile folder cannot be written: this session will not be remembered.",
                         eng::Toast::kLong);

    using clock = std::chrono::steady_clock;
    const auto frame_time =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(tape.frame_pace(1.0 / 60)));
    auto last = clock::now();
    auto next = last + frame_time;
    while (!g_stop && !app.quit_requested()) {
        if (!backend->pump(*world))
            break;
        const auto now = clock::now();
        world->frame(tape.frame_step(std::chrono::duration<double>(now - last).count()));
        last = now;
        if (narrator)
            narrator->tick();
        tape.tick();
        if (tape.replay_finished() && !driver)
            break;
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

    if (narrator)
        narrator->finish();
    tape.close();
    settings.save();
    // The connection goes first so that no event is queued for a world that is gone.
    socket.close();
    facebook.close();
    gallery.close();
    world.reset();
    eng::Log::flush();
    std::fflush(stdout);
    // A reader blocked on standard input must not hold the process.
    std::_Exit(tape.exit_code());
}
