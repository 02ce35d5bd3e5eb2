#include "net/SocketEventReceiver.h"

#include <exception>

#include "core/BusyOverlay.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "net/SocketEventManager.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/LogLines.h"
#include "platform/Secrets.h"
#include "platform/World.h"

void SocketEventReceiver::set_catalogue(std::span<const Code> catalogue) {
    codes_.clear();
    for (auto& c : catalogue)
        codes_.emplace(c.code, &c);
}

const SocketEventReceiver::Code* SocketEventReceiver::find_code(std::string_view code) const {
    auto it = codes_.find(code);
    return it == codes_.end() ? nullptr : it->second;
}

void SocketEventReceiver::awake() {
    bind_instance(Inst);
    SocketHandler::Subscribe(this, [this](const eng::JsonText& e) { ReceiveData(e); });
}

void SocketEventReceiver::on_destroy() {
    SocketHandler::Unsubscribe(this);
}

void SocketEventReceiver::on_application_pause(bool paused) {
    isPaused = paused;
}

void SocketEventReceiver::on_application_focus(bool focused) {
    isPaused = !focused;
}

void SocketEventReceiver::note_unhandled(const std::string& full_code) {
    // A server that invents codes must not grow this set for good: past the cap, new codes go unlogged.
    constexpr size_t kMaxNoted = 256;
    const std::string code = full_code.substr(0, 64);
    if (unhandled_.size() > kMaxNoted || !unhandled_.insert(code).second)
        return;
    if (unhandled_.size() > kMaxNoted)
        eng::Log::write("inbound codes without a handler: more than " + std::to_string(kMaxNoted) +
                        "; no longer logged");
    else
        eng::Log::write("inbound code without a handler: " + code);
}

bool SocketEventReceiver::hold(const eng::JsonText& e) {
    if (releasing_ || (held_.empty() && !eng::world().scene_change_pending()))
        return false;
    held_.push_back(e);
    release_held();
    return true;
}

void SocketEventReceiver::release_held() {
    if (releasing_)
        return;
    releasing_ = true;
    while (!held_.empty() && !eng::world().scene_change_pending()) {
        const eng::JsonText next = std::move(held_.front());
        held_.pop_front();
        ReceiveData(next);
    }
    releasing_ = false;
}

void SocketEventReceiver::update() {
    release_held();
}

void SocketEventReceiver::ReceiveData(const eng::JsonText& e) {
    if (hold(e))
        return;
    std::string code;
    bool known = false; // the code was read: whatever stops the handling, the wait for this answer is over
    try {
        code = Inbound::text(e, "en");
        known = true;
        const bool sign_in = code == "GSP" || code == "TPSP";
        // A sign-in answer may carry the device secret: logged without it. Any other text is logged as it came,
        // not copied.
        std::string redacted;
        if (sign_in && eng::Secrets::mentioned_in(e.text()))
            redacted = eng::json_text(eng::Secrets::redacted(e.tree()));
        eng::Log::write({eng::log_lines::kReceive, code, eng::log_lines::kCodeEnd,
                         redacted.empty() ? std::string_view(e.text()) : std::string_view(redacted)});
        if (sign_in) {
            SocketEventManager::keep_secret(e);
            Live(Game_Config::Instance, "Game_Config").IsReJoinTable = Inbound::boolean(e, "IR");
        }
        const Code* entry = find_code(code);
        if (!entry || !entry->handler) {
            note_unhandled(code);
            return;
        }
        if (!entry->scene.empty() && eng::world().active_scene() != entry->scene)
            return;
        // The handler reads off the text what it can; a tree is built only for what needs one.
        entry->handler(e);
        BusyOverlay::Answered(code, true);
        return;
    } catch (const InboundError& err) {
        eng::Log::write("inbound " + (code.empty() ? std::string("message") : code) + eng::log_lines::kStopped +
                        err.what());
    } catch (const std::exception& err) {
        // A bad value of a kind the reader did not foresee still only stops this message.
        eng::Log::write("inbound " + (code.empty() ? std::string("message") : code) + " failed: " + err.what());
    }
    if (known)
        BusyOverlay::Answered(code, false);
}
