// The client in a browser page: the same game, wiring and window code as the desktop, on the browser's socket,
// fetch and storage. The page passes its query as the command line (see the page's script), and the frame is the
// browser's.
#include <chrono>
#include <clocale>
#include <iostream>
#include <memory>

#include <SDL.h>
#include <emscripten/emscripten.h>

#include "app/CommandLine.h"
#include "app/FrameWait.h"
#include "app/SceneList.h"
#include "app/Wiring.h"
#include "platform/Log.h"
#include "platform/ScriptDriver.h"
#include "platform/Services.h"
#include "platform/Toast.h"
#include "platform/World.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/web/WebPage.h"

namespace {

// The browser's storage is mounted here; each profile is a folder in it.
constexpr const char* kStorageRoot = "/kt";
// The browser's animation frames come about 60 times a second.
constexpr double kFramePace = 1.0 / 60;

// Everything the page's game is made of, alive as long as the page.
struct Client {
    CommandLine cl;
    Wiring wiring;
    std::unique_ptr<eng::Audio> audio;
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
    eng::World& world = c.wiring.world();
    c.backend->pump(world);
    const auto now = std::chrono::steady_clock::now();
    world.frame(std::chrono::duration<double>(now - c.last).count());
    c.last = now;
    c.driver->tick();
    c.backend->draw(world);
    eng::WebPage::tick();
    eng::WebPage::rest(frame_wait(*c.backend, world, kFramePace));
}

void start() {
    Client& c = client();
    std::string error;
    if (!c.wiring.open(
            c.cl, [](const std::string& line) { std::cout << line << std::endl; }, error)) {
        std::cerr << "kalvo-tenri: " << error << "\n";
        return;
    }
    eng::World& world = c.wiring.world();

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
        c.wiring.services.audio = c.audio.get();

    c.driver = std::make_unique<eng::ScriptDriver>(world, *c.backend, eng::WebPage::driver_line);
    RegisterScenes(world);
    world.load_scene("Loading");
    if (!CommandLine::profile_problem(c.cl.profile).empty())
        eng::Toast::show("Your profile folder cannot be written: this session will not be remembered.",
                         eng::Toast::kLong);
    eng::WebPage::attach(world, *c.driver, c.wiring.settings(), c.wiring.services.credentials->where());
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
