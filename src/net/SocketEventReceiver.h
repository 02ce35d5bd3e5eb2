#pragma once
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/Behaviour.h"
#include "platform/Json.h"
#include "platform/JsonText.h"

// The inbound dispatcher: reads the code of every "res" and runs the one handler of that code.
class SocketEventReceiver : public eng::Behaviour {
public:
    static inline SocketEventReceiver* Inst = nullptr;

    bool isPendingEventAvailable = false;
    int Notification_Counter = 0;
    std::string Now_slot_Turn;
    int Now_Turn_time = 0;
    int ActivePlayers = 0;
    bool isRejoinDataSeted = false;
    bool isSettingPopupOpen = false;
    bool isPaused = false;
    bool isPrivateTable = false;

    using Handler = void (*)(const eng::JsonText& e);
    enum class Direction { Out, In, Both };
    struct Code {
        std::string_view code;
        Direction direction;
        std::string_view purpose;
        Handler handler; // null while the feature that handles it is not built
        // The scene the handler acts in, when every step of it works on that scene's objects: elsewhere it
        // would stop at its first step, so it is not run at all. Empty: it runs in every scene.
        std::string_view scene = {};
    };
    // The event catalogue is data given by whoever assembles the connection object; codes are looked up by hash.
    void set_catalogue(std::span<const Code> catalogue);
    const Code* find_code(std::string_view code) const;

    void awake() override;
    void on_destroy() override;
    void update() override;
    void on_application_pause(bool paused) override;
    void on_application_focus(bool focused) override;

    void ReceiveData(const eng::JsonText& e);

private:
    // Messages after one that changes scene wait until the new scene has started: handled at once, they would
    // act on the scene being left. True when `e` was held.
    bool hold(const eng::JsonText& e);
    void release_held();
    // Logs an inbound code that nothing handles, once per code.
    void note_unhandled(const std::string& code);

    // Codes are a few letters: hashed byte by byte, cheaper than the library's hash for so short a key.
    struct CodeHash {
        size_t operator()(std::string_view code) const noexcept {
            std::uint64_t h = 14695981039346656037u;
            for (const char c : code)
                h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
            return static_cast<size_t>(h);
        }
    };
    std::unordered_map<std::string_view, const Code*, CodeHash> codes_;
    std::unordered_set<std::string> unhandled_;
    std::deque<eng::JsonText> held_;
    bool releasing_ = false;
};
