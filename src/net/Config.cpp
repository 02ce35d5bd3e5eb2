#include "net/Config.h"

#include <algorithm>

#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "net/CheckLoginType.h"
#include "net/NetworkCheck.h"
#include "net/SocketHandler.h"
#include "platform/App.h"
#include "platform/HttpAwait.h"
#include "platform/JsonScan.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {

// A discovery answer is logged as it came, cut short: it is outside text of any size and nesting.
constexpr std::size_t kLoggedAnswer = 2000;

} // namespace

void Config::awake() {
    auto& w = eng::world();
    // The connection object is the root this component sits on.
    w.keep_across_scenes(object());
    if (Inst && Inst != this) {
        object().destroy();
        return;
    }
    bind_instance(Inst);
    BaseURL = w.services().server_base;
    SetDeviceType();
}

void Config::start() {
    if (Inst != this)
        return;
    eng::Log::write("Config Start....");
    eng::world().start_routine(object(), CheckHTTPCall());
}

void Config::SetDeviceType() {
    deviceType = eng::world().services().app->platform() == eng::Platform::IPhone ? "ios" : "android";
}

std::string Config::RequestURL() const {
    const bool ios = eng::world().services().app->platform() == eng::Platform::IPhone;
    return BaseURL + (ios ? "chooseServer/ios/" : "chooseServer/android/") + eng::world().services().app->version();
}

eng::Routine Config::CheckHTTPCall() {
    eng::Log::write("CheckHTTPCall ");
    double retry_wait = kRetryFirst;
    for (;;) {
        while (!NetworkCheck::IsInternetConnection()) {
            co_await eng::wait_real(0.1);
            eng::Log::write("IsInternetConnection NOT AVAILABLE ");
        }
        eng::Log::write("BaseURL " + BaseURL);
        const std::string url = RequestURL();
        eng::Log::write(deviceType == "ios" ? "discovery for ios" : "discovery for android");
        eng::Log::write("URL------>" + url);
        if (NetworkCheck::instance)
            NetworkCheck::instance->Check();
        eng::HttpResponse r = co_await eng::http_get(url);
        if (r.ok())
            try {
                ApplyAnswer(r.body);
                co_return;
            } catch (const InboundError& e) {
                // An answer the client cannot use is a failed attempt like any other: asked again after the pause.
                r.error = std::string("discovery answer unusable: ") + e.what();
            }
        eng::Log::write("www.error ------------" + r.error);
        FailedAttempt(r.error);
        // The same request again, after a growing pause so that a refusing server is not hammered.
        co_await eng::wait_real(retry_wait);
        retry_wait = std::min(retry_wait * 2, kRetryMax);
    }
}

void Config::FailedAttempt(const std::string& why) {
    // The loading screen's status line shows the address and the count (ConnectionStatus).
    ++failed_tries;
    LastFailure = why;
}

void Config::ApplyAnswer(const std::string& body) {
    std::string why;
    if (!eng::JsonScan::check(body, &why))
        throw InboundError("discovery answer is not JSON (" + why + ")");
    eng::Log::write(body.size() > kLoggedAnswer ? body.substr(0, kLoggedAnswer) + "..." : body);
    const eng::Json doc = *eng::JsonScan::tree(body);
    const std::string proto = Inbound::text(doc, "info.proto");
    const std::string host = Inbound::text(doc, "info.host");
    const std::string port = Inbound::text(doc, "info.port");
    auto& config = Live(Game_Config::Instance, "Game_Config");
    // Tiles are kept only from an answer that is used whole: an answer asked again must not add them twice.
    std::vector<For_Custom_Ads> tiles;
    for (auto& ad : Inbound::array(doc, "info.ads")) {
        auto& tile = tiles.emplace_back();
        tile.Name = Inbound::text(ad, "name");
        tile.Package_Name = Inbound::text(ad, "pn");
        tile.Photo = Inbound::text(ad, "url");
    }
    config.Custom_AD_List.insert(config.Custom_AD_List.end(), tiles.begin(), tiles.end());
    ServerURL = proto + "://" + host + ":" + port;
    eng::Log::write(ServerURL);
    Live(SocketHandler::Instance, "SocketHandler").Create();
}
