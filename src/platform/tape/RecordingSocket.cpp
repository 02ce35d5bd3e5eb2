/*
 * Wraps handlers and emits so that the tape has an event before the game or the inner socket acts
 * on it.
 */
#include "platform/tape/RecordingSocket.h"

#include "platform/tape/TapeWriter.h"

namespace eng {

void RecordingSocket::on(const std::string& event, Handler handler) {
    // Passed on bare: a wrapper around an empty handler would no longer test as empty.
    if (!handler) {
        inner_.on(event, {});
        return;
    }
    inner_.on(event, [this, event, handler = std::move(handler)](const JsonText& data) {
        tape_.received(event, data);
        handler(data);
    });
}

void RecordingSocket::emit(const std::string& event, const Json& argument) {
    tape_.sent(event, argument);
    inner_.emit(event, argument);
}

} // namespace eng
