#pragma once
#include "platform/Object.h"

// The content of the connection object "SocketIO": the global state, discovery, the connection manager, the
// network checker, the dispatcher, the request builder, the sound player and the global popups.
void build_connection_object(eng::Object& root);
