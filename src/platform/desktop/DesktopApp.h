#pragma once
#include <string>

#include "platform/App.h"

namespace eng {

// The application facts of this desktop build.
class DesktopApp : public App {
public:
    // profile_dir keeps the device id; server_host lets a loopback server count as reachable.
    DesktopApp(std::string profile_dir, std::string server_host);

    Platform platform() const override { return Platform::Desktop; }
    std::string version() const override;
    std::string device_unique_id() override;
    bool network_reachable() const override;
    void keep_awake(bool on) override { keep_awake_ = on; }
    bool keeping_awake() const { return keep_awake_; }
    void quit() override { quit_ = true; }
    bool quit_requested() const override { return quit_; }
    void open_url(const std::string& url) override;
    void vibrate() override;

    // True when the host names this machine (a loopback address or "localhost").
    // Starts `program` with one argument, without a shell, and reaps it in the background; false when it cannot.
    static bool spawn(const std::string& program, const std::string& argument);
    static bool is_loopback_host(const std::string& host);
    // The host part of scheme://host:port/...
    static std::string host_of(const std::string& url);

private:
    std::string profile_dir_;
    std::string server_host_;
    std::string device_id_;
    bool keep_awake_ = false;
    bool quit_ = false;
};

} // namespace eng
