#pragma once
#include <memory>
#include <string>

#include "platform/desktop/OAuthFacebook.h"

namespace eng {

// Facebook on the desktop as a native app signs in (OAuth 2.0 for native apps): the authorization page opens in
// the desktop's browser ($BROWSER, else xdg-open), which is redirected to a loopback listener of this client on an
// ephemeral port; random state, PKCE S256, one redirect with the right state taken, the code exchanged for a token
// over HTTP (as OAuthFacebook does). Main thread, except the listener's own thread.
class DesktopFacebook : public OAuthFacebook {
public:
    // `credentials` null keeps the token in memory only.
    DesktopFacebook(MainQueue& queue, Http& http, OAuthFacebookOptions options, Credentials* credentials = nullptr);
    ~DesktopFacebook() override;
    DesktopFacebook(const DesktopFacebook&) = delete;
    DesktopFacebook& operator=(const DesktopFacebook&) = delete;

    void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                      std::function<void(const FacebookResult*)> done) override;

    // Stops a dialog in progress without an answer; before the main queue goes.
    void close();

private:
    struct Dialog;
    void redirected(const std::string& target);
    void timed_out();
    void finish(const FacebookResult* result);

    std::unique_ptr<Dialog> dialog_;
};

} // namespace eng
