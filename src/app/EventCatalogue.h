#pragma once
#include <span>

#include "net/SocketEventReceiver.h"

// Every event code both ways with its handler: the one place where the dispatcher meets the game's areas.
std::span<const SocketEventReceiver::Code> EventCatalogue();
