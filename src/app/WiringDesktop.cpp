// The desktop's part of the wiring: the desktop's facts and notifier, the secret store where one answers, the
// socket and HTTP on Boost.Beast, the file chooser and Facebook in the desktop's browser.
#include "app/CommandLine.h"
#include "app/Wiring.h"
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
#include "platform/socketio/BeastSocketIo.h"

namespace {

// Owns the desktop services that `services` points to. The calls must come as open_facts, open_io,
// open_facebook, since each uses what the one before made. Members are destroyed in reverse order,
// so Facebook goes before the HTTP object it was given by reference.
struct DesktopPlatform : Wiring::Platform {
    std::unique_ptr<eng::DesktopApp> app_;
    std::unique_ptr<eng::SilentAudio> audio_;
    std::unique_ptr<eng::LogNotifier> notifier_;
    std::unique_ptr<eng::SecretServiceCredentials> secret_store_;
    std::unique_ptr<eng::BeastHttp> http_;
    std::unique_ptr<eng::BeastSocketIo> socket_;
    std::unique_ptr<eng::DesktopGallery> gallery_;
    std::unique_ptr<eng::DesktopFacebook> facebook_;

    void open_facts(const CommandLine& cl, eng::Services& services, eng::CredentialFile& file) override {
        app_ = std::make_unique<eng::DesktopApp>(cl.profile, eng::DesktopApp::host_of(cl.server));
        audio_ = std::make_unique<eng::SilentAudio>();
        notifier_ = std::make_unique<eng::LogNotifier>();
        services.app = app_.get();
        services.audio = audio_.get();
        services.notifier = notifier_.get();
        // The desktop's secret store where one answers, else a file of their own; the file also takes over if the
        // store fails later.
        if (eng::SecretServiceCredentials::answers())
            secret_store_ = std::make_unique<eng::SecretServiceCredentials>(cl.profile, file);
        // The two arms are unrelated pointer types, so both are cast to their common base. The
        // file must outlive this object, as the store holds on to it for a later failure.
        services.credentials =
            secret_store_ ? static_cast<eng::Credentials*>(secret_store_.get()) : static_cast<eng::Credentials*>(&file);
    }

    void open_io(const CommandLine&, eng::Services& services, eng::World& world,
                 eng::SettingsStore& settings) override {
        // The network objects and the chooser are built on the world's queue, which is why this
        // step waits for the world.
        http_ = std::make_unique<eng::BeastHttp>(world.queue());
        // The Engine.IO protocol: found per server unless the profile forces one.
        eng::BeastSocketIoOptions socket_options;
        // "3" or "4" becomes its number by subtracting the character '0', so '4' - '0' gives 4.
        // "auto" leaves the option at its default, and so does an unknown value, after a line in
        // the log.
        if (const std::string protocol = settings.get_string("SocketIO_Protocol", "auto");
            protocol == "3" || protocol == "4")
            socket_options.protocol = protocol[0] - '0';
        else if (protocol != "auto")
            eng::Log::write("setting SocketIO_Protocol ignored: '" + protocol + "' (auto, 3 or 4)");
        // The condition tests the parsed result, not the text: a list that does not parse leaves
        // the default transports in place and is logged.
        if (const std::string transports = settings.get_string("SocketIO_Transports", "websocket,polling");
            auto parsed = eng::parse_transports(transports))
            socket_options.transports = std::move(*parsed);
        else
            eng::Log::write("setting SocketIO_Transports ignored: '" + transports +
                            "' (websocket, polling or both, in order)");
        socket_ = std::make_unique<eng::BeastSocketIo>(world.queue(), socket_options);
        services.http = http_.get();
        services.socket = socket_.get();
        gallery_ = std::make_unique<eng::DesktopGallery>(world.queue());
        services.gallery = gallery_.get();
    }

    void open_facebook(eng::Services& services, eng::World& world, const eng::OAuthFacebookOptions& options) override {
        // Takes `http_` directly, because by now `services.http` may be the tape's. The
        // credentials are whichever `services` names at this moment.
        facebook_ = std::make_unique<eng::DesktopFacebook>(world.queue(), *http_, options, services.credentials);
        services.facebook = facebook_.get();
    }

    // Valid only after open_facts has made the object.
    eng::App& app() override { return *app_; }

    void close() override {
        // Each pointer is tested because open can stop before these are made, for example on a bad
        // `--ads`.
        if (socket_)
            socket_->close();
        if (facebook_)
            facebook_->close();
        if (gallery_)
            gallery_->close();
    }
};

} // namespace

// Wiring.cpp calls this without knowing the type; the build links the definition of one platform.
std::unique_ptr<Wiring::Platform> Wiring::Platform::make() {
    return std::make_unique<DesktopPlatform>();
}
