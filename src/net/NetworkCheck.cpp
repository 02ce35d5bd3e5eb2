/*
 * Reports network reachability and creates one child object when the network is first found.
 */
#include "net/NetworkCheck.h"

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/World.h"

bool NetworkCheck::IsInternetConnection() {
    auto* w = eng::World::current_or_null();
    return w && w->services().app->network_reachable();
}

void NetworkCheck::Check() {
    if (!IsInternetConnection())
        return;
    eng::Log::write(" IsInternetConnection ");
    if (done)
        return;
    // Config calls Check before each discovery request, so this flag prevents a second child.
    done = true;
    eng::Object& child = eng::world().instantiate(g, object(), "socketT");
    eng::Log::write(" ==>>>> " + child.name);
}
