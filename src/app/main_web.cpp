// The client in a browser page: the same game and window code as the desktop, on the browser's socket, fetch and
// storage. The page passes its query as the command line (see the page's script), and the frame is the browser's.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <memory>

#include <SDL.h>
#include <emscripten/emscripten.h>

#include "app/CommandLine.h"
#include "app/SceneList.h"
#include "platform/Log.h"
#include "platform/ScriptDriver.h"
#include "platform/Services.h"
#include "platform/Toast.h"
#include "platform/World.h"
#include "platform/desktop/CredentialFile.h"
#include "platform/desktop/SettingsStore.h"
#include "platform/desktop/SilentAudio.h"
#include "platform/desktop/ads/AdSimulation.h"
#include "platform/desktop/ads/SimulatedPrimaryAds.h"
#include "platform/desktop/ads/SimulatedSecondaryAds.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebHttp.h"
#include "platform/web/WebNotifier.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebSocketIo.h"

namespace {

// The browser's storage is mounted here; each profile is a folder in it.
constexpr const char* kStorageRoot = "/kt";

// Everything the page's game is made of, alive as long as the page.
struct Client {
    CommandLine cl;
    std::unique_ptr<eng::SettingsStore> settings;
    std::unique_ptr<eng::CredentialFile> credentials; // the device's secret from the server, as the desktop keeps it
    std::unique_ptr<eng::WebApp> app;
    eng::SilentAudio silent;
    std::unique_ptr<eng::Audio> audio;
    eng::WebNotifier notifier;
    eng::Services services;
    eng::AdSimulation ad_simulation;
    std::unique_ptr<eng::SimulatedPrimaryAds> primary_ads;
    std::unique_ptr<eng::SimulatedSecondaryAds> secondary_ads;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::WebHttp> http;
    std::unique_ptr<eng::WebSocketIo> socket;
    std::unique_ptr<eng::Backend> backend;
    std::unique_ptr<eng::ScriptDriver> driver;
    std::chrono::steady_clock::time_point last;
};

Client& client() {
    static Client c;
    return c;
}

void frame() {
    Client& c = client();
    c.backend->pump(*c.world);
    const auto now = std::chrono::steady_clock::now();
    c.world->frame(std::chrono::duration<double>(now - c.last).count());
    c.last = now;
    c.driver->tick();
    c.backend->draw(*c.world);
    eng::WebPage::tick();
}

void start() {
    Client& c = client();
    const std::string profile_problem = CommandLine::profile_problem(c.cl.profile);
    if (!profile_problem.empty())
        eng::Log::write("profile folder " + c.cl.profile + " cannot be written (" + profile_problem +
                        "): settings and the remembered login are not kept");
    c.settings = std::make_unique<eng::SettingsStore>(c.cl.profile + "/settings.json");
    c.app = std::make_unique<eng::WebApp>(c.cl.profile, eng::DesktopApp::host_of(c.cl.server));
    c.services.settings = c.settings.get();
    c.credentials = std::make_unique<eng::CredentialFile>(c.cl.profile + "/" + eng::CredentialFile::kFileName);
    c.services.credentials = c.credentials.get();
    c.services.app = c.app.get();
    c.services.audio = &c.silent;
    c.services.notifier = &c.notifier;
    c.services.server_base = c.cl.server;

    std::string error;
    if (!c.ad_simulation.parse(c.cl.ads.empty() ? c.settings->get_string("Ad_Simulation") : c.cl.ads, error))
        eng::Log::write("ads ignored: " + error);
    c.primary_ads = std::make_unique<eng::SimulatedPrimaryAds>(c.ad_simulation);
    c.secondary_ads = std::make_unique<eng::SimulatedSecondaryAds>(c.ad_simulation);
    c.services.primary_ads = c.primary_ads.get();
    c.services.secondary_ads = c.secondary_ads.get();

    c.world = std::make_unique<eng::World>(c.services);
    if (c.cl.seed)
        c.world->random().seed(*c.cl.seed);
    c.world->time_scale = static_cast<float>(c.cl.time_scale);
    c.http = std::make_unique<eng::WebHttp>(c.world->queue());
    c.socket = std::make_unique<eng::WebSocketIo>(c.world->queue());
    c.services.http = c.http.get();
    c.services.socket = c.socket.get();

    // The window's software drawing fills a picture of the canvas's size in CSS pixels only: at a higher pixel
    // ratio it would cover a corner of the canvas. The browser scales the picture to the screen.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
    std::string reason;
    c.backend = eng::sdl::SdlBackend::open(reason);
    if (!c.backend) {
        eng::Log::write(reason + ": running without a picture");
        c.backend = std::make_unique<eng::HeadlessBackend>();
    }
    // Sound through the browser's audio, which starts with the first tap.
    c.audio = eng::sdl::SdlAudio::open();
    if (c.audio)
        c.services.audio = c.audio.get();

    c.driver = std::make_unique<eng::ScriptDriver>(*c.world, *c.backend, eng::WebPage::driver_line);
    RegisterScenes(*c.world);
    c.world->load_scene("Loading");
    if (!profile_problem.empty())
        eng::Toast::show("Your profile folder cannot be written: this session will not be remembered.",
                         eng::Toast::kLong);
    eng::WebPage::attach(*c.world, *c.driver, *c.settings, c.cl.profile + "/" + eng::CredentialFile::kFileName);
    eng::WebPage::set_hidden_frame(frame);
    c.last = std::chrono::steady_clock::now();
    emscripten_set_main_loop(frame, 0, 0);
}

} // namespace

int main(int argc, char** argv) {
    Client& c = client();
    std::string error;
    if (!c.cl.parse(argc, argv, error)) {
        std::cerr << "kalvo-tenri: " << error << "\n";
        return 2;
    }
    std::setlocale(LC_TIME, "");
    eng::WebPage::load_storage(kStorageRoot, start);
    // The game goes on in the browser's callbacks after main returns.
    emscripten_exit_with_live_runtime();
    return 0;
}
