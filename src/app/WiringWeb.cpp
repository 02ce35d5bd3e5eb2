// The browser's part of the wiring: the page's facts and notifier, the credentials in the profile's file (in the
// page's storage), the socket on the browser's WebSocket, HTTP on fetch, the page's file input and Facebook by a
// redirect of the page.
#include "app/CommandLine.h"
#include "app/Wiring.h"
#include "net/CheckLoginType.h"
#include "platform/World.h"
#include "platform/desktop/CredentialFile.h"
#include "platform/desktop/SilentAudio.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebFacebook.h"
#include "platform/web/WebGallery.h"
#include "platform/web/WebHttp.h"
#include "platform/web/WebNotifier.h"
#include "platform/web/WebSocketIo.h"

namespace {

struct WebPlatform : Wiring::Platform {
    std::unique_ptr<eng::WebApp> app_;
    eng::SilentAudio audio_;
    eng::WebNotifier notifier_;
    std::unique_ptr<eng::WebHttp> http_;
    std::unique_ptr<eng::WebSocketIo> socket_;
    std::unique_ptr<eng::WebGallery> gallery_;
    std::unique_ptr<eng::WebFacebook> facebook_;

    void open_facts(const CommandLine& cl, eng::Services& services, eng::CredentialFile& file) override {
        app_ = std::make_unique<eng::WebApp>(cl.profile, eng::DesktopApp::host_of(cl.server));
        services.app = app_.get();
        services.audio = &audio_;
        services.notifier = &notifier_;
        services.credentials = &file;
    }

    void open_io(const CommandLine&, eng::Services& services, eng::World& world, eng::SettingsStore&) override {
        http_ = std::make_unique<eng::WebHttp>(world.queue());
        socket_ = std::make_unique<eng::WebSocketIo>(world.queue());
        gallery_ = std::make_unique<eng::WebGallery>(world.queue());
        services.http = http_.get();
        services.socket = socket_.get();
        services.gallery = gallery_.get();
    }

    void open_facebook(eng::Services& services, eng::World& world, const eng::OAuthFacebookOptions& options) override {
        eng::OAuthFacebookOptions web = options;
        web.client_id = "kalvo-tenri-web";
        facebook_ = std::make_unique<eng::WebFacebook>(world.queue(), *http_, web, services.credentials);
        services.facebook = facebook_.get();
        // The log-in that left the page goes on where a saved login would, as the press that began it.
        eng::WebFacebook* fb = facebook_.get();
        CheckLoginType::ResumeLogin = [fb] {
            if (fb->resuming() && CheckLoginType::start_facebook)
                CheckLoginType::start_facebook();
        };
    }

    eng::App& app() override { return *app_; }

    void close() override {
        if (socket_)
            socket_->close();
    }
};

} // namespace

std::unique_ptr<Wiring::Platform> Wiring::Platform::make() {
    return std::make_unique<WebPlatform>();
}
