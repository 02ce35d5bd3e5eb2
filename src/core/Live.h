#pragma once
#include <string>

#include "core/Inbound.h"

// A controller reached through its static reference; an empty reference stops the caller like a missing member.
template <class T> T& Live(T* instance, const char* name) {
    if (!instance)
        throw InboundError(std::string("no live ") + name);
    return *instance;
}
