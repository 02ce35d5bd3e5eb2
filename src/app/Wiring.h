#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/SessionTape.h"
#include "platform/Services.h"

struct CommandLine;

namespace eng {
class App;
class World;
class SettingsStore;
class CredentialFile;
class AdSimulation;
class SimulatedPrimaryAds;
class SimulatedSecondaryAds;
struct OAuthFacebookOptions;
} // namespace eng

// The services of one run and the world they serve, made as the command line and the profile say. What differs
// between the desktop and the browser (application facts, the socket, HTTP, the picker, Facebook, where the
// credentials live) is the platform's part, in WiringDesktop.cpp or WiringWeb.cpp; the rest is made here.
class Wiring {
public:
    using Print = std::function<void(const std::string&)>;

    Wiring();
    ~Wiring();
    Wiring(const Wiring&) = delete;
    Wiring& operator=(const Wiring&) = delete;

    // False with `error` when the command line asks for what cannot be (a usage error).
    bool open(const CommandLine& cl, Print print, std::string& error);
    // The session's end, in order: the tape, the settings, then the connection and the services' threads before
    // the world, so that no event is queued for a world that is gone.
    void close();

    eng::Services services;
    eng::World& world() { return *world_; }
    // The process's own application facts (a replay swaps those the game sees, not these).
    eng::App& app();
    eng::SettingsStore& settings() { return *settings_; }
    SessionTape& tape() { return tape_; }

    // The platform's part.
    struct Platform;

private:
    std::unique_ptr<eng::SettingsStore> settings_;
    std::unique_ptr<eng::CredentialFile> credentials_;
    std::unique_ptr<eng::AdSimulation> ad_simulation_;
    std::unique_ptr<eng::SimulatedPrimaryAds> primary_ads_;
    std::unique_ptr<eng::SimulatedSecondaryAds> secondary_ads_;
    std::unique_ptr<eng::World> world_;
    SessionTape tape_;
    std::unique_ptr<Platform> platform_; // before the world and the credential file go
};

// What each platform defines.
struct Wiring::Platform {
    static std::unique_ptr<Platform> make();
    virtual ~Platform() = default;
    // Before the world: the application facts, the notifier and where the credentials live.
    virtual void open_facts(const CommandLine& cl, eng::Services& services, eng::CredentialFile& file) = 0;
    // With the world: the socket, HTTP and the picker.
    virtual void open_io(const CommandLine& cl, eng::Services& services, eng::World& world,
                         eng::SettingsStore& settings) = 0;
    // Facebook, on the platform's HTTP (not a recording's).
    virtual void open_facebook(eng::Services& services, eng::World& world,
                               const eng::OAuthFacebookOptions& options) = 0;
    virtual eng::App& app() = 0;
    // Stops what could still answer: the connection, the threads, a dialog.
    virtual void close() = 0;
};
