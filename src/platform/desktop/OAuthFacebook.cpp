#include "platform/desktop/OAuthFacebook.h"

#include <vector>

#include "platform/Credentials.h"
#include "platform/Http.h"
#include "platform/JsonScan.h"
#include "platform/Log.h"
#include "platform/PercentEncoding.h"
#include "platform/desktop/OAuthRedirect.h"

namespace eng {

namespace {
// The Graph's answer to an expired, revoked or unknown token: an OAuthException (code 190), or 401.
bool refused_token(long status, const Json& dict) {
    if (status == 401)
        return true;
    if (status < 400 || !dict.is_object())
        return false;
    const auto e = dict.find("error");
    if (e == dict.end() || !e->is_object())
        return false;
    const auto code = e->find("code");
    const auto type = e->find("type");
    return (code != e->end() && *code == 190) || (type != e->end() && *type == "OAuthException");
}
} // namespace

void OAuthFacebook::log(const std::string& line) {
    Log::write("facebook: " + line);
}

OAuthFacebook::OAuthFacebook(MainQueue& queue, Http& http, OAuthFacebookOptions options, Credentials* credentials)
    : queue_(queue), http_(http), options_(std::move(options)), credentials_(credentials) {
    for (auto* base : {&options_.dialog_base, &options_.graph_base})
        if (!base->empty() && base->back() != '/')
            *base += '/';
    if (credentials_) {
        token_ = credentials_->get(key("token"));
        user_id_ = credentials_->get(key("user"));
        if (token_.empty() || user_id_.empty()) {
            token_.clear();
            user_id_.clear();
        } else {
            log("the token of " + user_id_ + " kept in " + credentials_->where() + " is used");
        }
    }
}

OAuthFacebook::~OAuthFacebook() {
    stop_answers();
}

// A token is good for the Graph that issued it only.
std::string OAuthFacebook::key(const char* what) const {
    return std::string("facebook_") + what + " " + options_.graph_base;
}

void OAuthFacebook::keep(std::string token, std::string user_id) {
    token_ = std::move(token);
    user_id_ = std::move(user_id);
    if (credentials_ && (!credentials_->put(key("token"), token_) || !credentials_->put(key("user"), user_id_)))
        log("the token could not be kept: the next run asks to sign in again");
}

void OAuthFacebook::forget() {
    token_.clear();
    user_id_.clear();
    if (credentials_) {
        credentials_->forget(key("token"));
        credentials_->forget(key("user"));
    }
}

void OAuthFacebook::init(std::function<void()> on_complete, std::function<void(bool)>) {
    initialized_ = true;
    if (on_complete)
        on_complete();
}

void OAuthFacebook::answered(const std::map<std::string, std::string>& query, const std::string& state,
                             const std::string& redirect_uri, const std::string& verifier, Done done) {
    const auto verdict = OAuthRedirect::judge(query, state);
    FacebookResult r;
    switch (verdict.outcome) {
    case OAuthRedirect::Outcome::Cancelled:
        log(verdict.reason);
        r.cancelled = true;
        r.raw = R"({"cancelled":true})";
        done(&r);
        return;
    case OAuthRedirect::Outcome::Error:
        log(verdict.reason);
        r.error = verdict.reason;
        done(&r);
        return;
    case OAuthRedirect::Outcome::Approved:
        exchange(verdict.code, redirect_uri, verifier, std::move(done));
        return;
    }
}

void OAuthFacebook::exchange(const std::string& code, const std::string& redirect_uri, const std::string& verifier,
                             Done done) {
    std::vector<FormField> form{{"grant_type", "authorization_code", {}, {}},
                                {"code", code, {}, {}},
                                {"redirect_uri", redirect_uri, {}, {}},
                                {"client_id", options_.client_id, {}, {}},
                                {"code_verifier", verifier, {}, {}}};
    std::weak_ptr<bool> alive = alive_;
    http_.post_form(options_.dialog_base + "oauth/access_token", form,
                    [this, alive, done = std::move(done)](const HttpResponse& resp) {
                        if (auto a = alive.lock(); !a || !*a)
                            return;
                        FacebookResult r;
                        auto tree = resp.ok() ? JsonScan::tree(resp.body) : std::nullopt;
                        const bool usable = tree && tree->is_object() && tree->contains("access_token") &&
                                            (*tree)["access_token"].is_string() && tree->contains("user_id") &&
                                            (*tree)["user_id"].is_string() &&
                                            !(*tree)["access_token"].get<std::string>().empty();
                        if (!usable) {
                            r.error = "the code exchange failed" +
                                      (resp.ok() ? std::string(": no token in the answer") : ": " + resp.error);
                            log(r.error);
                            done(&r);
                            return;
                        }
                        keep((*tree)["access_token"].get<std::string>(), (*tree)["user_id"].get<std::string>());
                        // What the game may see and log: never the token.
                        r.raw = json_text(Json{{"user_id", user_id_}});
                        r.dict = Json{{"user_id", user_id_}};
                        log("signed in as " + user_id_);
                        done(&r);
                    });
}

void OAuthFacebook::api_get(const std::string& path, std::function<void(const FacebookResult&)> done) {
    std::string rel = path.rfind('/', 0) == 0 ? path.substr(1) : path;
    const std::string url = options_.graph_base + rel + (rel.find('?') == std::string::npos ? "?" : "&") +
                            "access_token=" + percent_encode(token_);
    std::weak_ptr<bool> alive = alive_;
    http_.get(url, false, [this, done = std::move(done), alive](const HttpResponse& resp) {
        if (auto a = alive.lock(); !a || !*a)
            return;
        FacebookResult r;
        r.raw = resp.body;
        if (auto tree = JsonScan::tree(resp.body); tree && tree->is_object())
            r.dict = std::move(*tree);
        if (!resp.ok())
            r.error = resp.error;
        if (refused_token(resp.status, r.dict) && !token_.empty()) {
            log("the Graph refused the token of " + user_id_ + "; it is forgotten");
            forget();
        }
        done(r);
    });
}

void OAuthFacebook::log_out() {
    forget();
}

} // namespace eng
