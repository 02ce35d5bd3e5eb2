#pragma once
#include <memory>
#include <string>

#include "platform/Notifier.h"

namespace eng::sdl {

// Desktop notifications through libnotify, posted by a worker thread: posting never waits (a bus without a
// notification daemon can hold a call for 25 s). After the first failure it stops trying and only logs.
class DesktopNotifier : public Notifier {
public:
    DesktopNotifier();
    ~DesktopNotifier() override;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    void post(const std::string& title, const std::string& text) override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace eng::sdl
