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
class DesktopApp;
class SilentAudio;
class LogNotifier;
class AdSimulation;
class SimulatedPrimaryAds;
class SimulatedSecondaryAds;
class CredentialFile;
class SecretServiceCredentials;
class BeastHttp;
class BeastSocketIo;
class DesktopFacebook;
class DesktopGallery;
} // namespace eng

// The desktop services of one run and the world they serve, made as the command line and the profile say.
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
    SessionTape& tape() { return tape_; }

private:
    std::unique_ptr<eng::SettingsStore> settings_;
    std::unique_ptr<eng::DesktopApp> app_;
    std::unique_ptr<eng::SilentAudio> audio_;
    std::unique_ptr<eng::LogNotifier> notifier_;
    std::unique_ptr<eng::CredentialFile> credentials_;
    std::unique_ptr<eng::SecretServiceCredentials> secret_store_; // before the file goes: it hands over to it
    std::unique_ptr<eng::AdSimulation> ad_simulation_;
    std::unique_ptr<eng::SimulatedPrimaryAds> primary_ads_;
    std::unique_ptr<eng::SimulatedSecondaryAds> secondary_ads_;
    std::unique_ptr<eng::World> world_;
    std::unique_ptr<eng::BeastHttp> http_;
    std::unique_ptr<eng::BeastSocketIo> socket_;
    std::unique_ptr<eng::DesktopGallery> gallery_;
    SessionTape tape_;
    std::unique_ptr<eng::DesktopFacebook> facebook_;
};
