#include "lobby/StorePage.h"

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/World.h"

namespace StorePage {

std::string Escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string DetailsAddress(const std::string& package) {
    std::string base = eng::world().services().settings->get_string(kStoreBaseKey, kStoreBaseDefault);
    if (base.empty())
        return {};
    if (base.back() != '/')
        base += '/';
    return base + "store/apps/details?id=" + Escape(package);
}

void OpenAddress(const std::string& address) {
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
