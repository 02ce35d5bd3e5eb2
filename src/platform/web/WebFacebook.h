#pragma once
#include <optional>
#include <string>

#include "platform/desktop/OAuthFacebook.h"

namespace eng {

// Facebook in a browser page: the log-in leaves the page for the dialog, which redirects back to the same page.
// The state and the PKCE verifier are made by the browser's WebCrypto and kept in the tab's sessionStorage over
// the trip; the page that comes back hands the answer to the next log-in (the game resumes it), which exchanges
// the code as the desktop does. The token is kept in the profile's credentials, in the page's storage.
class WebFacebook : public OAuthFacebook {
public:
    // Takes the dialog's answer if the page came back with one (it is read once).
    WebFacebook(MainQueue& queue, Http& http, OAuthFacebookOptions options, Credentials* credentials);

    // The page came back from a dialog this tab opened: the game should go on with the log-in it began.
    bool resuming() const { return returned_.has_value(); }

    void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                      std::function<void(const FacebookResult*)> done) override;

private:
    struct Returned {
        std::string query; // the answer's own members: code or error, state
        std::string state;
        std::string verifier;
        std::string redirect_uri;
    };
    std::optional<Returned> returned_;
};

} // namespace eng
