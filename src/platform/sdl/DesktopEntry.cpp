// The desktop module's entry point (see platform/DesktopModule.h).
#include "platform/desktop/DesktopModule.h"
#include "platform/sdl/DesktopNotifier.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackend.h"

// `out` is filled only once the window has opened; on failure it is left untouched and false is
// returned, with `reason` passed to the window's open call.
extern "C" bool kt_desktop_open(eng::DesktopModule& out, std::string& reason) {
    auto window = eng::sdl::SdlBackend::open(reason);
    if (!window)
        return false;
    out.backend = std::move(window);
    out.audio = eng::sdl::SdlAudio::open();
    out.notifier = std::make_unique<eng::sdl::DesktopNotifier>();
    return true;
}
