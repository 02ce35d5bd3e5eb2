#pragma once
#include <string>

namespace eng {

enum class Platform { Android, IPhone, Desktop };

// Facts about the application and the device, and the few things it asks of the system.
class App {
public:
    virtual ~App() = default;
    virtual Platform platform() const = 0;
    virtual std::string version() const = 0;
    // Made once per profile and kept there.
    virtual std::string device_unique_id() = 0;
    virtual bool network_reachable() const = 0;
    virtual void keep_awake(bool on) = 0;
    virtual void quit() = 0;
    virtual bool quit_requested() const = 0;
    // Opens an address in the system's handler, never through a shell.
    virtual void open_url(const std::string& url) = 0;
    virtual void vibrate() = 0;
};

} // namespace eng
