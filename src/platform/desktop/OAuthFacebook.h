#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Facebook.h"

namespace eng {

class Credentials;
class Http;
class MainQueue;

struct OAuthFacebookOptions {
    std::string dialog_base; // the authorization server: "<base>dialog/oauth", "<base>oauth/access_token"
    std::string graph_base;  // the Graph API: "<base>me?fields=..."
    std::string client_id = "kalvo-tenri-desktop";
    double dialog_timeout = 300; // seconds without a redirect: the log-in is cancelled (where a wait is ours)
};

// Facebook signed in with OAuth 2.0 and PKCE, whatever brings the dialog's answer back (a loopback listener, the
// page itself): the answer judged by its state, the code exchanged for a token over HTTP, the token kept in the
// credential store under the Graph address it was issued for and used for the Graph's requests; log-out and a
// token the Graph refuses forget it. Main thread.
class OAuthFacebook : public Facebook {
public:
    // `credentials` null keeps the token in memory only.
    OAuthFacebook(MainQueue& queue, Http& http, OAuthFacebookOptions options, Credentials* credentials);
    ~OAuthFacebook() override;
    OAuthFacebook(const OAuthFacebook&) = delete;
    OAuthFacebook& operator=(const OAuthFacebook&) = delete;

    bool is_initialized() const override { return initialized_; }
    void init(std::function<void()> on_complete, std::function<void(bool shown)> on_hide) override;
    void activate_app() override {}
    bool is_logged_in() const override { return !token_.empty(); }
    std::string access_token_user_id() const override { return user_id_; }
    std::string access_token() const override { return token_; }
    void api_get(const std::string& path, std::function<void(const FacebookResult&)> done) override;
    void log_out() override;

protected:
    using Done = std::function<void(const FacebookResult*)>;
    // The dialog's answer (the redirect's query) to the log-in that sent `state`: a cancel, an error, or the code
    // exchanged (with the same redirect address and the PKCE verifier) for the token. `done` gets the outcome,
    // unless this object stops answering first.
    void answered(const std::map<std::string, std::string>& query, const std::string& state,
                  const std::string& redirect_uri, const std::string& verifier, Done done);
    // No answer of a request under way reaches this object any more.
    void stop_answers() { *alive_ = false; }
    static void log(const std::string& line);

    MainQueue& queue_;
    Http& http_;
    OAuthFacebookOptions options_;
    // Answers that arrive after this object is gone find the flag expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

private:
    void exchange(const std::string& code, const std::string& redirect_uri, const std::string& verifier, Done done);
    void keep(std::string token, std::string user_id);
    void forget();
    std::string key(const char* what) const;

    Credentials* credentials_ = nullptr;
    bool initialized_ = false;
    std::string token_;
    std::string user_id_;
};

} // namespace eng
