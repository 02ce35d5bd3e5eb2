/*
 * Builds store addresses and hands them to the platform to open. Open goes through DetailsAddress
 * to OpenAddress, which checks the scheme before it calls open_url.
 */
#include "lobby/StorePage.h"

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/PercentEncoding.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/World.h"

namespace StorePage {

std::string DetailsAddress(const std::string& package) {
    std::string base = eng::world().services().settings->get_string(kStoreBaseKey, kStoreBaseDefault);
    // An empty base gives an empty address, which OpenAddress then refuses and logs.
    if (base.empty())
        return {};
    // A base with or without its final slash gives the same address.
    if (base.back() != '/')
        base += '/';
    return base + "store/apps/details?id=" + eng::percent_encode(package);
}

void OpenAddress(const std::string& address) {
    // rfind from position 0 can match only at the very start, so a scheme further inside the text
    // does not count.
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) {
        eng::Log::write("not opened (not an http or https address): \"" + address + "\"");
        return;
    }
    eng::Log::write("opening " + address);
    eng::world().services().app->open_url(address);
}

void Open(const std::string& package) {
    if (package.empty()) {
        eng::Log::write("store page: no package id");
        return;
    }
    OpenAddress(DetailsAddress(package));
}

} // namespace StorePage
