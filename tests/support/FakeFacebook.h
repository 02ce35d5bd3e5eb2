#pragma once
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/Facebook.h"

// A scripted Facebook service: log-ins and Graph requests are recorded and answered by the test.
class FakeFacebook : public eng::Facebook {
public:
    bool is_initialized() const override { return initialized; }
    void init(std::function<void()> on_complete, std::function<void(bool)>) override {
        ++inits;
        initialized = true;
        if (on_complete)
            on_complete();
    }
    void activate_app() override { ++activations; }
    bool is_logged_in() const override { return logged_in; }
    void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                      std::function<void(const eng::FacebookResult*)> done) override {
        asked_permissions = permissions;
        pending_logins.push_back(std::move(done));
    }
    std::string access_token_user_id() const override { return logged_in ? user_id : std::string(); }
    std::string access_token() const override { return logged_in ? token : std::string(); }
    void api_get(const std::string& path, std::function<void(const eng::FacebookResult&)> done) override {
        requests.push_back({path, std::move(done)});
    }
    void log_out() override {
        logged_in = false;
        ++logouts;
    }

    // Ends the oldest log-in dialog: a success logs in; `result` null is "no result".
    void finish_login(const eng::FacebookResult* result) {
        auto done = std::move(pending_logins.front());
        pending_logins.pop_front();
        if (result && result->error.empty() && !result->cancelled && !result->raw.empty())
            logged_in = true;
        done(result);
    }
    // A Graph answer with `body` as it came, and its tree when it is JSON.
    static eng::FacebookResult graph(const std::string& body) {
        eng::FacebookResult r;
        r.raw = body;
        if (auto tree = eng::Json::parse(body, nullptr, false); !tree.is_discarded())
            r.dict = tree;
        return r;
    }
    // Answers the oldest Graph request whose path starts with `prefix`; false when there is none.
    bool answer(const std::string& prefix, const eng::FacebookResult& result) {
        for (auto it = requests.begin(); it != requests.end(); ++it)
            if (it->first.rfind(prefix, 0) == 0) {
                auto done = std::move(it->second);
                requests.erase(it);
                done(result);
                return true;
            }
        return false;
    }

    bool initialized = false;
    bool logged_in = false;
    std::string user_id = "100000000000001";
    std::string token = "test-token-secret";
    int inits = 0, activations = 0, logouts = 0;
    std::vector<std::string> asked_permissions;
    std::deque<std::function<void(const eng::FacebookResult*)>> pending_logins;
    std::deque<std::pair<std::string, std::function<void(const eng::FacebookResult&)>>> requests;
};
