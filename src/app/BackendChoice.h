#pragma once
#include <memory>

#include "platform/Backend.h"
#include "platform/desktop/DesktopModule.h"

namespace eng {
class Services;
}

// What shows the game: a window unless told otherwise or there is no display, else nothing. The window's sound and
// desktop notifications come with it and take over from the silent ones.
class BackendChoice {
public:
    void choose(bool headless, eng::Services& services);
    eng::Backend& backend() { return *backend_; }

private:
    std::unique_ptr<eng::Backend> backend_ = std::make_unique<eng::HeadlessBackend>();
    eng::DesktopModule desktop_;
};
