#pragma once
#include "platform/Json.h"

// The one way a request leaves the client: logged, then emitted as "req". The socket drops it while the link is
// down; nothing is queued.
namespace Outbox {
void Send(const eng::Json& envelope);
} // namespace Outbox
