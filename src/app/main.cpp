/*
 * Runs the desktop program: parses the command line, opens the wiring, picks a backend, adds the
 * optional script driver and narrator, and loads the first scene. The frame loop then borrows all
 * of these by pointer until it ends, and the session is closed and flushed before the process
 * exits. A failed start returns 2.
 */
#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/BackendChoice.h"
#include "app/CommandLine.h"
#include "app/FrameLoop.h"
#include "app/Narrator.h"
#include "app/SceneList.h"
#include "app/Wiring.h"
#include "platform/Log.h"
#include "platform/ScriptDriver.h"
#include "platform/Toast.h"
#include "platform/Version.h"
#include "platform/World.h"

namespace {
// The type a signal handler may write safely; the handler only sets it and the loop is given it to
// watch.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}
// The automation driver's answers and the narration share standard output.
void print_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed line by line, so that a program reading through a pipe gets each answer at once.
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
    // Writing to a closed pipe or socket then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    Wiring wiring;
    if (!wiring.open(cl, print_line, error)) {
        std::cerr << "kalvo-tenri: " << error << "\n";
        return 2;
    }
    eng::World& world = wiring.world();
    BackendChoice backends;
    backends.choose(cl.headless, wiring.services);

    std::unique_ptr<eng::ScriptDriver> driver;
    if (!cl.script.empty()) {
        driver = std::make_unique<eng::ScriptDriver>(world, backends.backend(), print_line);
        if (!driver->open(cl.script)) {
            std::cerr << "kalvo-tenri: cannot read the script " << cl.script << "\n";
            return 2;
        }
    }

    // Reads the ledger once a frame, after the frame's messages have written it.
    std::unique_ptr<Narrator> narrator;
    if (cl.narrate)
        narrator = std::make_unique<Narrator>(print_line);

    RegisterScenes(world);
    world.load_scene("Loading");
    if (!CommandLine::profile_problem(cl.profile).empty())
        eng::Toast::show("Your profile folder cannot be written: this session will not be remembered.",
                         eng::Toast::kLong);

    FrameLoop loop;
    loop.world = &world;
    loop.backend = &backends.backend();
    loop.app = &wiring.app();
    loop.tape = &wiring.tape();
    // Null without `--narrate`, as the driver is without a script.
    loop.narrator = narrator.get();
    loop.driver = driver.get();
    loop.run(g_stop);

    if (narrator)
        narrator->finish();
    wiring.close();
    eng::Log::flush();
    // _Exit runs no destructors and flushes no streams, so closing and flushing must be done
    // before it.
    std::fflush(stdout);
    // A reader blocked on standard input must not hold the process.
    std::_Exit(wiring.tape().exit_code());
}
