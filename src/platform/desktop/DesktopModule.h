#pragma once
#include <memory>
#include <string>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/Notifier.h"

namespace eng {

// The desktop window, its sound and desktop notifications, from the module next to the executable
// (libkt_desktop.so). A headless run never loads it, so it never maps the window system's libraries.
struct DesktopModule {
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Audio> audio; // null when there is no audio device
    std::unique_ptr<Notifier> notifier;

    static constexpr const char* kFile = "libkt_desktop.so";
    static constexpr const char* kEntry = "kt_desktop_open";

    // Loads the module and opens a window: false with a reason when there is no display, no module or no window.
    static bool open(DesktopModule& out, std::string& reason);
};

} // namespace eng

// The module's entry point: a window with its sound and notifier, or false with a reason.
extern "C" bool kt_desktop_open(eng::DesktopModule& out, std::string& reason);
using KtDesktopOpen = decltype(&kt_desktop_open);
