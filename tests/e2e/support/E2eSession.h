#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"

// End-to-end pieces: the real local server and the real client binary, talking over loopback.
namespace e2e {

using Json = nlohmann::ordered_json;

// The local game server on an ephemeral (or given) loopback port.
class DevServer {
public:
    explicit DevServer(int seed = 1, int port = 0, std::vector<std::string> extra = {});
    ~DevServer();
    bool ok() const { return !base_.empty(); }
    // "http://127.0.0.1:PORT/"
    const std::string& base() const { return base_; }
    int port() const { return port_; }
    void stop();
    // Lines the server wrote after its first one (deal lines), so far.
    std::vector<std::string> lines() const;

private:
    void drain();
    ChildProcess proc_;
    std::string base_;
    int port_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    bool stopping_ = false;
};

struct Reply {
    bool ok = false;
    std::string status;            // "ok" or "error ..."
    std::vector<std::string> data; // the lines before the status
};

// The client binary, headless, driven through its automation script on standard input.
class Client {
public:
    // A fresh profile folder unless `profile` names one.
    explicit Client(const std::string& server_base, std::string profile = {}, std::vector<std::string> extra = {});
    // A client with a window, started under `launcher` (for example xvfb-run and its options) instead of headless.
    static Client windowed(const std::string& server_base, std::string profile, std::vector<std::string> launcher);
    Client(Client&&) = default;
    ~Client();
    // Sends one script command and reads up to its status line.
    Reply cmd(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    Json state();
    std::vector<Json> dump(const std::string& path = {});
    // One object's dump line, or null when there is none.
    Json object(const std::string& path);
    // Polls `state` until pred holds, or fails after `seconds`.
    bool wait_state(const std::function<bool(const Json&)>& pred, double seconds);
    // Polls an object's dump line until pred holds.
    bool wait_object(const std::string& path, const std::function<bool(const Json&)>& pred, double seconds);
    int quit();
    const std::string& profile() const { return profile_; }
    const std::string& log_path() const { return log_; }
    // The diagnostic log so far.
    std::string log() const;
    // How many log lines contain `text`.
    int count_log(const std::string& text) const;
    // How many requests with this code were sent, and how many messages with it were received.
    int count_sent(const std::string& code) const;
    int count_received(const std::string& code) const;
    // How many inbound messages or routines stopped on a failure.
    int count_stopped() const;

private:
    Client() = default;
    void launch(const std::string& server_base, std::vector<std::string> prefix, bool headless,
                std::vector<std::string> extra);
    ChildProcess proc_;
    std::string profile_;
    std::string log_;
    bool own_profile_ = false;
};

// A fresh temporary folder.
std::string temp_dir(const std::string& tag);
// POSTs a JSON body to a loopback URL; returns the HTTP status (0 when it could not connect).
int http_post(const std::string& url, const std::string& body, std::string* response = nullptr);
std::string source_dir();

// From a fresh profile: the login chooser, Guest, the home screen, and its daily bonus collected.
::testing::AssertionResult sign_in_as_guest(Client& c);
// At home the day's first visit opens the daily bonus over everything: a person collects it (and its chips
// arrive) before reaching anything under it.
::testing::AssertionResult collect_daily_bonus(Client& c);

// Whether the object at path exists and is shown.
inline bool shown(Client& c, const std::string& path) {
    Json o = c.object(path);
    return !o.is_null() && o.value("shown", false);
}

} // namespace e2e
