/*
 * Keeps one handler for each event name and runs it when the session delivers that event. Emits go
 * to the session until close, and are dropped after it.
 */
#include "platform/tape/ReplaySocket.h"

#include "platform/JsonText.h"
#include "platform/tape/ReplaySession.h"

namespace eng {

void ReplaySocket::on(const std::string& event, Handler handler) {
    if (handler)
        handlers_[event] = std::move(handler);
    else
        handlers_.erase(event);
}

void ReplaySocket::emit(const std::string& event, const Json& argument) {
    if (!closed_)
        session_.emitted(event, argument);
}

void ReplaySocket::close() {
    closed_ = true;
    handlers_.clear();
}

void ReplaySocket::deliver(const std::string& event, const std::string& data_text) {
    const auto it = handlers_.find(event);
    if (it == handlers_.end())
        return;
    // The recording was read with the strict scanner: its data is checked JSON.
    auto handler = it->second;
    // Runs the copy: the handler may replace itself or close the socket, which would destroy the
    // stored one in mid-call.
    handler(JsonText::from_checked(data_text));
}

} // namespace eng
