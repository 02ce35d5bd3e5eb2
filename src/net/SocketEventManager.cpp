#include "net/SocketEventManager.h"

#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Live.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/World.h"

namespace {
Game_Config& config() {
    return Live(Game_Config::Instance, "Game_Config");
}
std::string version() {
    return eng::world().services().app->version();
}
eng::Settings& settings() {
    return *eng::world().services().settings;
}
} // namespace

eng::Json SocketEventManager::GuestSignUp() const {
    eng::Log::write("GuestSignUp...");
    auto& c = config();
    return Envelope::make("GSP",
                          {{"sno", c.DEVICE_ID}, {"det", c.Device_Type()}, {"ver", version()}, {"ult", "guest"}});
}

eng::Json SocketEventManager::ThirdPartSignUp() const {
    auto& c = config();
    auto& s = settings();
    return Envelope::make("TPSP", {{"sno", c.DEVICE_ID},
                                   {"tId", s.get_string("FB_ID")},
                                   {"un", s.get_string("FB_first_name")},
                                   {"det", c.Device_Type()},
                                   {"ver", version()},
                                   {"ult", "fb"},
                                   {"pp", s.get_string("FB_photoURL")},
                                   {"email", Facebook_Email}});
}

eng::Json SocketEventManager::RE_JoinTable() const {
    auto& c = config();
    eng::Log::write("Re JoinTable.....  id =" + c._id);
    return Envelope::make("RJ", {{"user_id", c._id}, {"roomId", c.RoomID_For_RejoinTable}});
}

eng::Json SocketEventManager::RE_JoinTable____After_internetLost() const {
    auto& c = config();
    eng::Log::write("Re JoinTable.....  id =" + c._id);
    return Envelope::make("RJ", {{"user_id", c._id}, {"roomId", c.RoomID}});
}
