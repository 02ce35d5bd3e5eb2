#include "app/Wiring.h"

#include "app/CommandLine.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/desktop/BeastHttp.h"
#include "platform/desktop/CredentialFile.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/DesktopFacebook.h"
#include "platform/desktop/DesktopGallery.h"
#include "platform/desktop/LogNotifier.h"
#include "platform/desktop/SecretServiceCredentials.h"
#include "platform/desktop/SettingsStore.h"
#include "platform/desktop/SilentAudio.h"
#include "platform/desktop/ads/AdSimulation.h"
#include "platform/desktop/ads/SimulatedPrimaryAds.h"
#include "platform/desktop/ads/SimulatedSecondaryAds.h"
#include "platform/socketio/BeastSocketIo.h"

Wiring::Wiring() = default;

Wiring::~Wiring() = default;

eng::App& Wiring::app() {
    return *app_;
}

bool Wiring::open(const CommandLine& cl, Print print, std::string& error) {
    settings_ = std::make_unique<eng::SettingsStore>(cl.profile + "/settings.json");
    app_ = std::make_unique<eng::DesktopApp>(cl.profile, eng::DesktopApp::host_of(cl.server));
    audio_ = std::make_unique<eng::SilentAudio>();
    notifier_ = std::make_unique<eng::LogNotifier>();
    services.settings = settings_.get();
    services.app = app_.get();
    services.audio = audio_.get();
    services.notifier = notifier_.get();
    services.server_base = cl.server;
    // The desktop's secret store where one answers, else a file of their own; the file also takes over if the store
    // fails later.
    credentials_ = std::make_unique<eng::CredentialFile>(cl.profile + "/" + eng::CredentialFile::kFileName);
    if (eng::SecretServiceCredentials::answers())
        secret_store_ = std::make_unique<eng::SecretServiceCredentials>(cl.profile, *credentials_);
    services.credentials = secret_store_ ? static_cast<eng::Credentials*>(secret_store_.get())
                                         : static_cast<eng::Credentials*>(credentials_.get());

    // The simulated advertising networks: filled as the command line says, else as the profile's setting.
    ad_simulation_ = std::make_unique<eng::AdSimulation>();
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
    if (cl.seed)
        world_->random().seed(*cl.seed);
    world_->time_scale = static_cast<float>(cl.time_scale);
    http_ = std::make_unique<eng::BeastHttp>(world_->queue());
    // The Engine.IO protocol: found per server unless the profile forces one.
    eng::BeastSocketIoOptions socket_options;
    if (const std::string protocol = settings_->get_string("SocketIO_Protocol", "auto");
        protocol == "3" || protocol == "4")
        socket_options.protocol = protocol[0] - '0';
    else if (protocol != "auto")
        eng::Log::write("setting SocketIO_Protocol ignored: '" + protocol + "' (auto, 3 or 4)");
    if (const std::string transports = settings_->get_string("SocketIO_Transports", "websocket,polling");
        auto parsed = eng::parse_transports(transports))
        socket_options.transports = std::move(*parsed);
    else
        eng::Log::write("setting SocketIO_Transports ignored: '" + transports +
                        "' (websocket, polling or both, in order)");
    socket_ = std::make_unique<eng::BeastSocketIo>(world_->queue(), socket_options);
    services.http = http_.get();
    services.socket = socket_.get();
    gallery_ = std::make_unique<eng::DesktopGallery>(world_->queue());
    services.gallery = gallery_.get();
    if (!tape_.open(cl, services, *world_, *settings_, std::move(print), error))
        return false;
    // Both Facebook addresses are settings; by default the local game server emulates them.
    eng::DesktopFacebookOptions fb_options;
    fb_options.dialog_base = settings_->get_string("Facebook_Dialog_Base", cl.server);
    fb_options.graph_base = settings_->get_string("Facebook_Graph_Base", cl.server);
    facebook_ = std::make_unique<eng::DesktopFacebook>(world_->queue(), *http_, fb_options, services.credentials);
    services.facebook = facebook_.get();
    return true;
}

void Wiring::close() {
    tape_.close();
    if (settings_)
        settings_->save();
    if (socket_)
        socket_->close();
    if (facebook_)
        facebook_->close();
    if (gallery_)
        gallery_->close();
    world_.reset();
}
