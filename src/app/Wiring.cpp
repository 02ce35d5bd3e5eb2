/*
 * Builds what one run needs in order of dependency: settings first because later steps read them,
 * then the platform's facts and the ads, then the world made from those services, and last what
 * needs the world's queue. `services` holds plain pointers, while the members own the objects
 * behind them.
 */
#include "app/Wiring.h"

#include "app/CommandLine.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/desktop/CredentialFile.h"
#include "platform/desktop/OAuthFacebook.h"
#include "platform/desktop/SettingsStore.h"
#include "platform/desktop/ads/AdSimulation.h"
#include "platform/desktop/ads/SimulatedPrimaryAds.h"
#include "platform/desktop/ads/SimulatedSecondaryAds.h"

Wiring::Wiring() = default;

Wiring::~Wiring() = default;

eng::App& Wiring::app() {
    return platform_->app();
}

bool Wiring::open(const CommandLine& cl, Print print, std::string& error) {
    // An unwritable profile does not stop the run; it only goes to the log.
    if (const std::string problem = CommandLine::profile_problem(cl.profile); !problem.empty())
        eng::Log::write("profile folder " + cl.profile + " cannot be written (" + problem +
                        "): settings and the remembered login are not kept");
    settings_ = std::make_unique<eng::SettingsStore>(cl.profile + "/settings.json");
    services.settings = settings_.get();
    services.server_base = cl.server;
    credentials_ = std::make_unique<eng::CredentialFile>(cl.profile + "/" + eng::CredentialFile::kFileName);
    platform_ = Platform::make();
    platform_->open_facts(cl, services, *credentials_);

    // The simulated advertising networks: filled as the command line says, else as the profile's setting.
    ad_simulation_ = std::make_unique<eng::AdSimulation>();
    // A bad `--ads` ends the start, while a bad saved setting is only logged and the run goes on.
    if (!ad_simulation_->parse(cl.ads.empty() ? settings_->get_string("Ad_Simulation") : cl.ads, error)) {
        if (!cl.ads.empty()) {
            error = "--ads: " + error;
            return false;
        }
        eng::Log::write("setting Ad_Simulation ignored: " + error);
    }
    primary_ads_ = std::make_unique<eng::SimulatedPrimaryAds>(*ad_simulation_);
    secondary_ads_ = std::make_unique<eng::SimulatedSecondaryAds>(*ad_simulation_);
    services.primary_ads = primary_ads_.get();
    services.secondary_ads = secondary_ads_.get();

    world_ = std::make_unique<eng::World>(services);
    // Tests whether a seed was given, not its value, so a seed of 0 is applied too.
    if (cl.seed)
        world_->random().seed(*cl.seed);
    world_->time_scale = static_cast<float>(cl.time_scale);
    platform_->open_io(cl, services, *world_, *settings_);
    // After open_io, because the tape wraps or swaps the socket and HTTP already in `services`.
    if (!tape_.open(cl, services, *world_, *settings_, std::move(print), error))
        return false;
    // Both Facebook addresses are settings; by default the local game server emulates them.
    eng::OAuthFacebookOptions fb_options;
    fb_options.dialog_base = settings_->get_string("Facebook_Dialog_Base", cl.server);
    fb_options.graph_base = settings_->get_string("Facebook_Graph_Base", cl.server);
    platform_->open_facebook(services, *world_, fb_options);
    return true;
}

void Wiring::close() {
    tape_.close();
    // Null when open was never reached.
    if (settings_)
        settings_->save();
    if (platform_)
        platform_->close();
    // From here world() must not be called; tape() still works, and main reads its exit code
    // afterwards.
    world_.reset();
}
