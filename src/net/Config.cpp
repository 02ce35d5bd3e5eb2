#include "net/Config.h"

#include <algorithm>

#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "net/NetworkCheck.h"
#include "net/SocketHandler.h"
#include "platform/App.h"
#include "platform/HttpAwait.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/World.h"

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
                // A bad answer is not retried: the client stays on the loading screen.
                eng::Log::write(std::string("discovery answer unusable: ") + e.what());
                co_return;
            }
        eng::Log::write("www.error ------------" + r.error);
        ++Failed_Tries;
        // The same request again, after a growing pause so that a refusing server is not hammered.
        co_await eng::wait_real(retry_wait);
        retry_wait = std::min(retry_wait * 2, kRetryMax);
    }
}

void Config::ApplyAnswer(const std::string& body) {
    eng::Json doc = eng::Json::parse(body, nullptr, false);
    if (doc.is_discarded())
        throw InboundError("discovery answer is not JSON");
    eng::Log::write(doc.dump(2));
    const std::string proto = Inbound::text(doc, "info.proto");
    const std::string host = Inbound::text(doc, "info.host");
    const std::string port = Inbound::text(doc, "info.port");
    auto& config = Live(Game_Config::Instance, "Game_Config");
    for (auto& ad : Inbound::array(doc, "info.ads")) {
        config.Custom_AD_List.emplace_back();
        auto& tile = config.Custom_AD_List.back();
        tile.Name = Inbound::text(ad, "name");
        tile.Package_Name = Inbound::text(ad, "pn");
        tile.Photo = Inbound::text(ad, "url");
    }
    ServerURL = proto + "://" + host + ":" + port;
    eng::Log::write(ServerURL);
    Live(SocketHandler::Instance, "SocketHandler").Create();
}
