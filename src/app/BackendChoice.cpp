#include "app/BackendChoice.h"

#include <string>

#include "platform/Log.h"
#include "platform/Services.h"

void BackendChoice::choose(bool headless, eng::Services& services) {
    if (headless)
        return;
#ifdef KT_HAVE_SDL
    // The window libraries live in a module loaded only now, so that a headless run never maps them.
    std::string reason;
    if (!eng::DesktopModule::open(desktop_, reason)) {
        eng::Log::write(reason + ": running headless");
        return;
    }
    backend_ = std::move(desktop_.backend);
    if (desktop_.audio)
        services.audio = desktop_.audio.get();
    services.notifier = desktop_.notifier.get();
#else
    (void)services;
    eng::Log::write("no window in this build: running headless");
#endif
}
