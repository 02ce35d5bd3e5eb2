#pragma once
#include <string>

#include "platform/desktop/DesktopApp.h"

namespace eng {

// The application facts in a browser page: the device id as the desktop keeps it (a file in the profile folder,
// which lives in the page's storage here), reachability from navigator.onLine, addresses opened in a new tab.
class WebApp : public DesktopApp {
public:
    using DesktopApp::DesktopApp;

    bool network_reachable() const override;
    void open_url(const std::string& url) override;
    void vibrate() override;
};

} // namespace eng
