/*
 * Stands in for App during a replay: it answers with the device id given at construction and a
 * network that is always reachable, and passes the other calls to the inner App.
 */
#pragma once
#include <string>

#include "platform/App.h"

namespace eng {

// The application facts of a replay: the recorded device, the rest as this machine's.
class ReplayApp : public App {
public:
    ReplayApp(App& inner, std::string device_id) : inner_(inner), device_id_(std::move(device_id)) {}
    Platform platform() const override { return inner_.platform(); }
    std::string version() const override { return inner_.version(); }
    std::string device_unique_id() override { return device_id_; }
    bool network_reachable() const override { return true; }
    void keep_awake(bool on) override { inner_.keep_awake(on); }
    void quit() override { inner_.quit(); }
    bool quit_requested() const override { return inner_.quit_requested(); }
    void open_url(const std::string& url) override { inner_.open_url(url); }
    void vibrate() override { inner_.vibrate(); }

private:
    // Held by reference, so the inner App must outlive this object.
    App& inner_;
    std::string device_id_;
};

} // namespace eng
