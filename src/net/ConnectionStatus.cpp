#include "net/ConnectionStatus.h"

#include "net/Config.h"
#include "net/SocketHandler.h"
#include "platform/App.h"
#include "platform/Object.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {
std::string retrying(const std::string& address, int tries) {
    return "Cannot reach the server at " + address + "\nRetrying... (" + std::to_string(tries) +
           (tries == 1 ? " try failed)" : " tries failed)");
}
} // namespace

std::string ConnectionStatus::Text() {
    // The game server once discovery has named it, the discovery address before.
    if (const SocketHandler* s = SocketHandler::Instance; s && s->Failed_Tries > 0 && Config::Inst)
        return retrying(Config::Inst->ServerURL, s->Failed_Tries);
    if (const Config* c = Config::Inst; c && c->Failed_Tries > 0 && c->ServerURL.empty())
        return retrying(c->BaseURL, c->Failed_Tries);
    return {};
}

void ConnectionStatus::update() {
    const std::string line = Text();
    if (Status && Status->text != line)
        Status->text = line;
    if (Quit && Quit->active() == line.empty())
        Quit->set_active(!line.empty());
}

void ConnectionStatus::On_Clk_Quit() {
    eng::world().services().app->quit();
}
