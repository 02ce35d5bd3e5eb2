#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Json.h"

namespace eng {

// What a log-in or a Graph request reports. `dict` is null when the answer carried no JSON object.
struct FacebookResult {
    std::string error;
    bool cancelled = false;
    std::string raw;
    Json dict;
};

// The Facebook service as the game uses it: log-in with read permissions, the token's user id, Graph GET requests
// and log-out. Callbacks run on the main thread. The access token lives in memory only.
class Facebook {
public:
    virtual ~Facebook() = default;

    virtual bool is_initialized() const = 0;
    // `on_hide` tells whether the game is being shown (true) or hidden behind the service's own window.
    virtual void init(std::function<void()> on_complete, std::function<void(bool shown)> on_hide) = 0;
    virtual void activate_app() = 0;
    virtual bool is_logged_in() const = 0;
    // `done` receives null when the service gave no result at all.
    virtual void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                              std::function<void(const FacebookResult*)> done) = 0;
    virtual std::string access_token_user_id() const = 0;
    // The current token, for the one request that proves a fresh sign-in to the game server; empty when none.
    virtual std::string access_token() const = 0;
    // `path` as the Graph API takes it ("/me?fields=id,first_name"), the token added by the implementation.
    virtual void api_get(const std::string& path, std::function<void(const FacebookResult&)> done) = 0;
    virtual void log_out() = 0;
};

} // namespace eng
