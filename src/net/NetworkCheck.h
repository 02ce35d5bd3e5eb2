#pragma once
#include "platform/Behaviour.h"
#include "platform/Object.h"

// Tells whether the network is reachable; creates its "socketT" child once it first is.
class NetworkCheck : public eng::Behaviour {
public:
    static inline NetworkCheck* instance = nullptr;

    eng::Template g;
    bool done = false;

    void awake() override { bind_instance(instance); }
    void start() override { Check(); }

    // Reachable by the system's account; says nothing about the game server.
    static bool IsInternetConnection();
    void Check();
};
