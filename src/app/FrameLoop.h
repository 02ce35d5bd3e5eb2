#pragma once
#include <csignal>

class Narrator;
class SessionTape;

namespace eng {
class App;
class Backend;
class ScriptDriver;
class World;
} // namespace eng

// The frames of a run, about 60 a second (a replay sets its own pace), until the window closes, the game or the script
// quits, a replay without a script ends, or `stop` is set (a signal).
class FrameLoop {
public:
    eng::World* world = nullptr;
    eng::Backend* backend = nullptr;
    eng::App* app = nullptr;
    SessionTape* tape = nullptr;
    Narrator* narrator = nullptr;        // null without --narrate
    eng::ScriptDriver* driver = nullptr; // null without --script

    void run(const volatile std::sig_atomic_t& stop);
};
