#include "core/Outbox.h"

#include "platform/Log.h"
#include "platform/LogLines.h"
#include "platform/Services.h"
#include "platform/SocketIoClient.h"
#include "platform/World.h"

namespace Outbox {
void Send(const eng::Json& envelope) {
    eng::Log::write(eng::log_lines::kSend + envelope.dump());
    if (auto* socket = eng::world().services().socket)
        socket->emit("req", envelope);
}
} // namespace Outbox
