#include "platform/desktop/DesktopGallery.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/Toast.h"
#include "platform/Widgets.h"
#include "support/TestWorld.h"

namespace {

// Sets an environment variable for one scope (unset when `value` is null), and puts the old value back.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string toast(TestWorld& t) {
    eng::Object* o = t.find("Toast/Text");
    return o && o->shown() ? o->get<eng::Text>()->text : "";
}

} // namespace

// Without a chooser the player is told on screen how else to give a picture, every time, and the pick ends so that
// a drop goes to the screen that offers the change; with one, its answer is the pick.
TEST(DesktopGallery, WithoutAFileChooserThePickSaysToDropAFile) {
    const std::string dir = ::testing::TempDir() + "/gallery_bin";
    ::mkdir(dir.c_str(), 0700);
    const std::string empty = dir + "/none";
    ::mkdir(empty.c_str(), 0700);
    const std::string with_zenity = dir + "/zenity_dir";
    ::mkdir(with_zenity.c_str(), 0700);
    {
        std::ofstream script(with_zenity + "/zenity");
        script << "#!/bin/sh\necho /home/someone/face.png\n";
    }
    ::chmod((with_zenity + "/zenity").c_str(), 0700);
    struct Case {
        const char* name;
        const char* display;
        std::string path;
        std::optional<std::string> picked;
        std::string toast;
    } cases[] = {
        {"no display", nullptr, with_zenity, std::nullopt, eng::DesktopGallery::kDropHint},
        {"no chooser installed", ":99", empty, std::nullopt, eng::DesktopGallery::kDropHint},
        {"a chooser", ":99", with_zenity, "/home/someone/face.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld t(false);
        EnvVar display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", nullptr), path("PATH", c.path.c_str());
        eng::DesktopGallery gallery(t.world->queue());
        for (int press = 0; press < 2; ++press) {
            bool answered = false;
            std::optional<std::string> picked;
            gallery.pick_image("Select an image", "image/*", [&](std::optional<std::string> p) {
                answered = true;
                picked = std::move(p);
            });
            for (int i = 0; i < 500 && !answered; ++i) {
                t.frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ASSERT_TRUE(answered);
            EXPECT_EQ(picked, c.picked);
            EXPECT_EQ(toast(t), c.toast);
            EXPECT_FALSE(gallery.is_busy());
            t.run(eng::Toast::kLong + 0.1); // gone before the next press
        }
        std::string dropped;
        gallery.on_drop = [&](const std::string& p) { dropped = p; };
        gallery.drop("/home/someone/other.jpg");
        EXPECT_EQ(dropped, "/home/someone/other.jpg") << "no pick open: the screen's drop handler takes it";
        gallery.close();
    }
}
