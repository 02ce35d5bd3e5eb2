#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/Facebook.h"

namespace eng {

class Credentials;
class Http;
class MainQueue;

struct DesktopFacebookOptions {
    std::string dialog_base; // the authorization server: "<base>dialog/oauth", "<base>oauth/access_token"
    std::string graph_base;  // the Graph API: "<base>me?fields=..."
    std::string client_id = "kalvo-tenri-desktop";
    double dialog_timeout = 300; // seconds without a redirect: the log-in is cancelled
};

// Facebook on the desktop as a native app signs in (OAuth 2.0 for native apps): the authorization page opens in
// the desktop's browser ($BROWSER, else xdg-open), which is redirected to a loopback listener of this client on an
// ephemeral port; random state, PKCE S256, one redirect with the right state taken, the code exchanged for a token
// over HTTP. The token outlives the process in the credential store, under the Graph address it was issued for;
// log-out and a token the Graph refuses forget it. Main thread, except the listener's own thread.
class DesktopFacebook : public Facebook {
public:
    // `credentials` null keeps the token in memory only.
    DesktopFacebook(MainQueue& queue, Http& http, DesktopFacebookOptions options, Credentials* credentials = nullptr);
    ~DesktopFacebook() override;
    DesktopFacebook(const DesktopFacebook&) = delete;
    DesktopFacebook& operator=(const DesktopFacebook&) = delete;

    bool is_initialized() const override { return initialized_; }
    void init(std::function<void()> on_complete, std::function<void(bool shown)> on_hide) override;
    void activate_app() override {}
    bool is_logged_in() const override { return !token_.empty(); }
    void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                      std::function<void(const FacebookResult*)> done) override;
    std::string access_token_user_id() const override { return user_id_; }
    std::string access_token() const override { return token_; }
    void api_get(const std::string& path, std::function<void(const FacebookResult&)> done) override;
    void log_out() override;

    // Stops a dialog in progress without an answer; before the main queue goes.
    void close();

private:
    struct Dialog;
    void redirected(const std::string& target);
    void timed_out();
    void finish(const FacebookResult* result);
    void exchange(const std::string& code);
    void keep(std::string token, std::string user_id);
    void forget();
    std::string key(const char* what) const;

    MainQueue& queue_;
    Http& http_;
    DesktopFacebookOptions options_;
    Credentials* credentials_ = nullptr;
    bool initialized_ = false;
    std::string token_;
    std::string user_id_;
    std::unique_ptr<Dialog> dialog_;
    // Answers that arrive after this object is gone find the flag expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace eng
