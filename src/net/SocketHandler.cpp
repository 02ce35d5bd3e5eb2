#include "net/SocketHandler.h"

#include "core/Game_Config.h"
#include "core/Live.h"
#include "core/Outbox.h"
#include "net/CheckLoginType.h"
#include "net/Config.h"
#include "net/NetworkCheck.h"
#include "net/SocketEventManager.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/SocketIoClient.h"
#include "platform/World.h"

void SocketHandler::awake() {
    bind_instance(Instance);
}

void SocketHandler::start() {
    socket = eng::world().services().socket;
}

void SocketHandler::on_destroy() {
    // The process keeps its connection object for good; a test world that ends must not leave handlers behind.
    if (socket)
        for (const char* name : {"open", "connect", "res", "pong", "error", "close", "disconnect"})
            socket->on(name, {});
    socket = nullptr;
}

void SocketHandler::Create() {
    eng::Log::write("Create Server...");
    auto& w = eng::world();
    if (!NetworkCheck::IsInternetConnection()) {
        eng::Log::write("No internet");
        w.invoke(
            object(), 1.0, [this] { Create(); }, "Create");
        return;
    }
    socketState = SocketState::None;
    if (!socket)
        socket = w.services().socket;
    // The address is handed over in Init, once the handlers are there: a loopback server can open the
    // connection within a frame, and a missed first "open" would hold the sign-in for good.
    pending_url_ = Live(Config::Inst, "Config").ServerURL;
    w.invoke(
        object(), 0.001, [this] { Init(); }, "Init");
    w.start_routine(object(), CheckLoginType::_checkLogin(object()));
}

void SocketHandler::Init() {
    eng::Log::write("Init...");
    socket->on("open", [this](const eng::JsonText& e) { TestOpen1(e); });
    socket->on("connect", [this](const eng::JsonText& e) { TestConnect(e); });
    socket->on("res", [this](const eng::JsonText& e) { TestResponse(e); });
    socket->on("pong", [this](const eng::JsonText& e) { OnReceivePong(e); });
    socket->on("error", [this](const eng::JsonText& e) { TestError(e); });
    socket->on("close", [this](const eng::JsonText& e) { TestClose(e); });
    socket->on("disconnect", [this](const eng::JsonText& e) { TestDisconnect(e); });
    if (!pending_url_.empty())
        socket->set_url(pending_url_);
}

void SocketHandler::update() {
    const SocketState s = socketState;
    const bool in_game = eng::world().active_scene() == "Game";
    if (s == SocketState::Open || s == SocketState::Running) {
        auto* config = Game_Config::Instance;
        if (in_game && !isOnce1_for_GameSceneOnline_Screen && config && config->IsReJoinTable) {
            isOnce1_for_GameSceneOnline_Screen = true;
            // The mark is spent by this request: one "RJ" per reconnection, and none on a later table.
            config->IsReJoinTable = false;
            if (SocketEventManager::Inst)
                send_rejoin(SocketEventManager::Inst->RE_JoinTable____After_internetLost());
            if (NoInteretPopup)
                NoInteretPopup->set_active(false);
            isOnce_for_LoginSplash_Screen = false;
            return;
        }
        if (s == SocketState::Open && !in_game && NoInteretPopup)
            NoInteretPopup->set_active(false);
    } else if (s == SocketState::Close || (s == SocketState::Error && !isOnce_for_LoginSplash_Screen)) {
        if (NoInteretPopup)
            NoInteretPopup->set_active(true);
        isOnce_for_LoginSplash_Screen = true;
    }
}

void SocketHandler::on_application_focus(bool focused) {
    if (eng::world().services().app->platform() == eng::Platform::Android)
        eng::Log::write(std::string("focus ") + (focused ? "gained" : "lost"));
}

void SocketHandler::SendData(const eng::Json& obj) {
    Outbox::Send(obj);
}

void SocketHandler::send_rejoin(const eng::Json& obj) {
    rejoin_answer_due = true;
    SendData(obj);
}

bool SocketHandler::Is_Linked() {
    return Instance && (Instance->socketState == SocketState::Open || Instance->socketState == SocketState::Running);
}

void SocketHandler::Send(const eng::Json& obj) {
    Live(Instance, "SocketHandler").SendData(obj);
}

void SocketHandler::send_when_open(const eng::Json& obj) {
    if (isOnce) {
        SendData(obj);
        return;
    }
    eng::Log::write("holding " + obj.value("en", std::string()) + " until the connection opens");
    held_.push_back(obj);
}

void SocketHandler::On_Clk_CLose() {
    if (Logout_Popup)
        Logout_Popup->set_active(false);
}

void SocketHandler::TestOpen1(const eng::JsonText&) {
    socketState = SocketState::Open;
    failed_tries = 0;
    if (isOnce && Game_Config::Instance) {
        // A reopening rejoins only a player who is at a table; at home or on sign-in there is nothing to rejoin,
        // and a mark left standing would send "RJ" on the next table's first frame.
        Game_Config::Instance->IsReJoinTable = eng::world().active_scene() == "Game";
        // However the last link ended (an error, a bare close, a ping timeout), this one may rejoin again.
        isOnce1_for_GameSceneOnline_Screen = false;
    }
    isOnce = true;
    auto held = std::move(held_);
    held_.clear();
    for (auto& obj : held)
        SendData(obj);
}

void SocketHandler::TestConnect(const eng::JsonText& e) {
    socketState = SocketState::Open;
    eng::Log::write("<color=green>    Test conected -->>  </color>" + e.text());
}

void SocketHandler::TestResponse(const eng::JsonText& e) {
    socketState = SocketState::Running;
    // Receivers subscribed meanwhile are called too; none is removed before the end of the frame.
    for (size_t i = 0; i < OnSocketResponse.size(); ++i)
        OnSocketResponse[i].fn(e);
}

void SocketHandler::OnReceivePong(const eng::JsonText& e) {
    socketState = SocketState::Running;
    isPongReceived = true;
    eng::Log::write("<color=yellow> OnReceivePong  </color> " + e.text());
}

void SocketHandler::TestError(const eng::JsonText& e) {
    socketState = SocketState::Error;
    ++failed_tries;
    isOnce1_for_GameSceneOnline_Screen = false;
    eng::Log::write("[SocketIO] Error received: " + e.text());
}

void SocketHandler::TestClose(const eng::JsonText& e) {
    socketState = SocketState::Close;
    isSocketClosed = true;
    isCanSendRLR = true;
    eng::Log::write("socket close " + e.text());
    eng::Log::write("socket close " + (e.text() == "null" ? std::string() : e.text()));
}

void SocketHandler::TestDisconnect(const eng::JsonText& e) {
    eng::Log::write("<color=red>  Disconected -->>   </color>" + e.text());
}
