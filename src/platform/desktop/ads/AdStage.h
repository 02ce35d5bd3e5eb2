#pragma once
#include <functional>
#include <string>

#include "platform/Behaviour.h"

namespace eng {

class Object;
class Text;

// Where the simulated advertising networks show their ads: a persistent overlay object "Ad_Overlay" over every
// scene with the buttons "Ad_Watch_End" (the ad plays to its end), "Ad_Skip" and "Ad_Close", and a banner strip
// "Ad_Banner". Scripts and tests press them as a person would.
class AdStage : public Behaviour {
public:
    struct Showing {
        const void* owner = nullptr; // the network showing it
        std::string title;
        std::string unit;
        bool skippable = false;
        bool rewarded = false;                      // offers "Ad_Watch_End"
        std::function<void()> on_watch_end;         // played to its end (the overlay stays until closed)
        std::function<void()> on_skip;              // skipped before its end
        std::function<void(bool watched)> on_close; // closed
    };

    // Shows an ad over every scene; false when one is showing already.
    static bool present(Showing showing);
    static bool showing();
    static void show_banner(const std::string& caption);
    static void hide_banner();
    // Drops what `owner` shows without calling it back (the network is going away).
    static void withdraw(const void* owner);
    // The overlay object, made on first use: the owner of the networks' delayed calls.
    static Object& anchor();

private:
    static AdStage* ensure();
    void watch_end();
    void skip();
    void close();
    void refresh();

    Showing current_;
    bool active_ = false;
    bool watched_ = false;
    Object* overlay_ = nullptr;
    Object* banner_ = nullptr;
    Text* title_ = nullptr;
    Text* unit_ = nullptr;
    Text* banner_text_ = nullptr;
    Object* watch_button_ = nullptr;
    Object* skip_button_ = nullptr;
};

} // namespace eng
