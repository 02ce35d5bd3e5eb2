#pragma once
#include <functional>
#include <string>

namespace eng {

class World;
class ScriptDriver;
class SettingsStore;

// The page around the game: the profile folder kept in the browser's storage, the automation driver reached from
// the page (window.ktCommand), the page's focus and visibility, and an HTML text box over the canvas for typing
// (it opens a phone's on-screen keyboard). One per page.
class WebPage {
public:
    // Mounts the browser's storage at `storage_root` and loads it; `ready` runs once it is there.
    static void load_storage(const std::string& storage_root, std::function<void()> ready);

    // From now on the page talks to this world: its driver takes window.ktCommand lines, its settings are written
    // to the browser's storage as they change and when the page goes.
    static void attach(World& world, ScriptDriver& driver, SettingsStore& settings, const std::string& credentials);
    // Once a frame: the settings file written since the last look goes to the browser's storage.
    static void tick();
    // The driver's output, one line at a time; a status line answers the oldest open command.
    static void driver_line(const std::string& line);
    // No frames for up to `seconds`, from the end of this one: the browser's animation frames cost Chromium about
    // a tenth of a core even where nothing is drawn. Input, a window notice, a posted task or a driver's line ends
    // the rest at once; none rests while one of them waits already.
    static void rest(double seconds);
    // Runs `frame` while the page is hidden too (the browser stops animation frames there), about once a second,
    // so that the link is served and a betting window can still be told.
    static void set_hidden_frame(std::function<void()> frame);
};

} // namespace eng
