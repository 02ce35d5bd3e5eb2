#include "core/Outbox.h"

#include "core/Envelope.h"
#include "platform/Log.h"
#include "platform/LogLines.h"
#include "platform/Services.h"
#include "platform/SocketIoClient.h"
#include "platform/World.h"

namespace {
// Members that carry a secret: sent as they are, logged as "<redacted>".
constexpr const char* kSecretMembers[] = {Envelope::kFacebookToken};

std::string loggable(const eng::Json& envelope) {
    const auto data = envelope.find("data");
    if (data == envelope.end() || !data->is_object())
        return eng::json_text(envelope);
    bool secret = false;
    for (const char* name : kSecretMembers)
        secret = secret || data->contains(name);
    if (!secret)
        return eng::json_text(envelope);
    eng::Json copy = envelope;
    for (const char* name : kSecretMembers)
        if (copy["data"].contains(name))
            copy["data"][name] = "<redacted>";
    return eng::json_text(copy);
}
} // namespace

namespace Outbox {
void Send(const eng::Json& envelope) {
    eng::Log::write(eng::log_lines::kSend + loggable(envelope));
    if (auto* socket = eng::world().services().socket)
        socket->emit("req", envelope);
}
} // namespace Outbox
