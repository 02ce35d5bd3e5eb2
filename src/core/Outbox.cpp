/*
 * Turns the envelope into text first, so that a redacted copy is built only when that text
 * mentions a secret, while the socket gets the envelope itself.
 */
#include "core/Outbox.h"

#include "core/Envelope.h"
#include "platform/Log.h"
#include "platform/LogLines.h"
#include "platform/Secrets.h"
#include "platform/Services.h"
#include "platform/SocketIoClient.h"
#include "platform/World.h"

namespace {
// Secrets are sent as they are and logged redacted.
std::string loggable(const eng::Json& envelope) {
    std::string text = eng::json_text(envelope);
    return eng::Secrets::mentioned_in(text) ? eng::json_text(eng::Secrets::redacted(envelope)) : text;
}
} // namespace

namespace Outbox {
void Send(const eng::Json& envelope) {
    eng::Log::write(eng::log_lines::kSend + loggable(envelope));
    // Without a socket service the request leaves only its log line.
    if (auto* socket = eng::world().services().socket)
        socket->emit("req", envelope);
}
} // namespace Outbox
