#pragma once
#include <string>

namespace eng {

class World;

// What shows the world to a person: a window, or nothing.
class Backend {
public:
    virtual ~Backend() = default;
    // Handles input and window notices; false when the window was closed.
    virtual bool pump(World& world) = 0;
    virtual void draw(World& world) = 0;
    // The last draw() found nothing changed on screen: the loop may wait instead of drawing the next frame.
    // Default false: a backend that shows nothing keeps the frames' pace.
    virtual bool still() const { return false; }
    // The longest a wait of `seconds` may be before a frame must be drawn anyway (a caret's blink).
    virtual double wait_limit(double seconds) const { return seconds; }
    // Waits up to `seconds` for input, a window notice or a task posted to the world's queue.
    virtual void wait(World& world, double seconds) {
        (void)world;
        (void)seconds;
    }
    // A PNG of what is shown; false with a reason when there is nothing to take.
    virtual bool screenshot(World& world, const std::string& path, std::string& reason) = 0;
};

class HeadlessBackend : public Backend {
public:
    bool pump(World&) override { return true; }
    void draw(World&) override {}
    bool screenshot(World&, const std::string&, std::string& reason) override {
        reason = "no window (headless)";
        return false;
    }
};

} // namespace eng
