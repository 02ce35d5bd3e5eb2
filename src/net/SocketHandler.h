#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/SocketState.h"
#include "platform/Behaviour.h"
#include "platform/Json.h"
#include "platform/JsonText.h"

namespace eng {
class Object;
class SocketIoClient;
} // namespace eng

// The one Socket.IO connection: its state, its events, and the per-frame supervision that shows the
// no-connection popup and puts the player back at the table after a reconnection.
class SocketHandler : public eng::Behaviour {
public:
    static inline SocketHandler* Instance = nullptr;
    using Receiver = std::function<void(const eng::JsonText&)>;

    SocketState socketState = SocketState::None;
    static inline eng::SocketIoClient* socket = nullptr;
    float Device_version = 0;
    bool isSocketClosed = false;
    bool isCanSendRLR = true;
    bool isPongReceived = false;
    int failed_tries = 0; // connection errors since the connection last opened
    struct Subscriber {
        const void* owner;
        Receiver fn;
    };
    // A deque: a receiver subscribed while the list is being called does not move the others.
    static inline std::deque<Subscriber> OnSocketResponse;
    static void Subscribe(const void* owner, Receiver fn) { OnSocketResponse.push_back({owner, std::move(fn)}); }
    static void Unsubscribe(const void* owner) {
        std::erase_if(OnSocketResponse, [owner](const Subscriber& s) { return s.owner == owner; });
    }
    static inline std::vector<std::function<void(const std::string&)>> OnSocketOpenCustomCall;
    eng::Object* NoInteretPopup = nullptr;
    eng::Object* Logout_Popup = nullptr;
    eng::Object* Invited_Popup = nullptr;
    eng::Object* Chat_Popup = nullptr;
    bool isOnce = false;
    bool isOnce_for_LoginSplash_Screen = false;
    bool isOnce1_for_GameSceneOnline_Screen = false;
    // A rejoin has been sent and its join answer not yet handled: that answer carries the server's balance.
    bool rejoin_answer_due = false;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;
    void on_application_focus(bool focused) override;

    void Create();
    void Init();
    void SendData(const eng::Json& obj);
    void On_Clk_CLose();

    void TestOpen1(const eng::JsonText& e);
    void TestConnect(const eng::JsonText& e);
    void TestResponse(const eng::JsonText& e);
    void OnReceivePong(const eng::JsonText& e);
    void TestError(const eng::JsonText& e);
    void TestClose(const eng::JsonText& e);
    void TestDisconnect(const eng::JsonText& e);

    // Sends through the live manager. With none it throws InboundError: the message handler, press, frame step,
    // delayed call or routine that called it ends there with a log line.
    static void Send(const eng::Json& obj);
    // Sends a rejoin request and marks its join answer as due.
    void send_rejoin(const eng::Json& obj);
    // True while a connection is open: a request sent now reaches the server.
    static bool Is_Linked();
    // The sign-in request: sent now when a connection has opened, else held until the first "open".
    void send_when_open(const eng::Json& obj);

private:
    std::vector<eng::Json> held_;
    std::string pending_url_;
};
