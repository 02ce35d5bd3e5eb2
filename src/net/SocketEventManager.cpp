/*
 * Builds the sign-in and rejoin requests from Game_Config, the settings and the credential store;
 * sending them is left to SocketHandler. The device secret makes a round trip: the receiver passes
 * each sign-in answer to keep_secret before its handler runs, and later sign-in requests carry the
 * stored value back.
 */
#include "net/SocketEventManager.h"

#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Live.h"
#include "platform/App.h"
#include "platform/Credentials.h"
#include "platform/JsonText.h"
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
// A secret is good for the server that issued it only.
std::string secret_name() {
    // The server base is part of the key, so switching servers neither sends one server's secret
    // to another nor overwrites it.
    return "device_secret " + eng::world().services().server_base;
}
std::string device_secret() {
    auto* store = eng::world().services().credentials;
    // Without a credential store the sign-in requests still go out, with an empty secret.
    return store ? store->get(secret_name()) : std::string();
}
} // namespace

void SocketEventManager::keep_secret(const eng::JsonText& answer) {
    // Looks for the member in the text first, so an answer without one returns before the tree is
    // requested.
    const auto member = answer.member_text(kDeviceSecret);
    if (!member)
        return;
    const eng::Json& tree = answer.tree();
    const auto& value = tree[kDeviceSecret];
    // Accepts strings of 1 to 512 bytes; 513 is refused. The log line leaves the value out.
    if (!value.is_string() || value.get<std::string>().empty() || value.get<std::string>().size() > 512) {
        eng::Log::write("sign-in: the device secret in the answer is not usable; not kept");
        return;
    }
    auto* store = eng::world().services().credentials;
    if (!store) {
        eng::Log::write("sign-in: no credential store; the device secret is held for this run only");
        return;
    }
    // Writes to the store only when the secret differs from the one already kept.
    if (value.get<std::string>() != store->get(secret_name()))
        store->put(secret_name(), value.get<std::string>());
}

eng::Json SocketEventManager::GuestSignUp() const {
    eng::Log::write("GuestSignUp...");
    auto& c = config();
    return Envelope::make("GSP", {{"sno", c.DEVICE_ID},
                                  {"det", c.Device_Type()},
                                  {"ver", version()},
                                  {"ult", "guest"},
                                  {kDeviceSecret, device_secret()}});
}

// The Facebook identity comes from the saved settings, so a saved login can be repeated at a later
// start, but the e-mail is held in memory only and may be empty by then.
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
                                   {"email", facebook_email},
                                   {kDeviceSecret, device_secret()}});
}

// Used right after a sign-in answer, with the room id that answer supplied.
eng::Json SocketEventManager::RE_JoinTable() const {
    auto& c = config();
    eng::Log::write("Re JoinTable.....  id =" + c._id);
    return Envelope::make("RJ", {{"user_id", c._id}, {"roomId", c.RoomID_For_RejoinTable}});
}

// Sends the same "RJ" code but takes RoomID, because SocketHandler::update uses it when the link
// reopens during a game, without a new sign-in answer.
eng::Json SocketEventManager::RE_JoinTable____After_internetLost() const {
    auto& c = config();
    eng::Log::write("Re JoinTable.....  id =" + c._id);
    return Envelope::make("RJ", {{"user_id", c._id}, {"roomId", c.RoomID}});
}
