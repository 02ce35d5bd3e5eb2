/*
 * Turns the failure counters of Config and SocketHandler into one status line, polled on each
 * update. An empty line means nothing to report and hides the Quit button.
 */
#include "net/ConnectionStatus.h"

#include "net/Config.h"
#include "net/SocketHandler.h"
#include "platform/App.h"
#include "platform/Object.h"
#include "platform/Services.h"
#include "platform/Ui.h"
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
    if (const SocketHandler* s = SocketHandler::Instance; s && s->failed_tries > 0 && Config::Inst)
        return retrying(Config::Inst->ServerURL, s->failed_tries);
    // Config's count is not reset when discovery succeeds, so the empty ServerURL is what keeps
    // old discovery failures from showing afterwards.
    if (const Config* c = Config::Inst; c && c->failed_tries > 0 && c->ServerURL.empty())
        return retrying(c->BaseURL, c->failed_tries);
    return {};
}

void ConnectionStatus::update() {
    const std::string line = Text();
    if (Status && Status->text != line)
        Status->text = line;
    // Equality here means a mismatch: a visible button with an empty line, or a hidden one with
    // text. Only then is it switched.
    if (Quit && Quit->active() == line.empty())
        Quit->set_active(!line.empty());
}

void ConnectionStatus::On_Clk_Quit() {
    eng::world().services().app->quit();
}

ConnectionStatus& ConnectionStatus::Build(eng::Object& parent, eng::Vec2 pos, eng::Vec2 size, int font_size,
                                          eng::Vec2 quit_pos) {
    eng::Object& line =
        eng::ui::text(parent, "ConnectionStatus", "", pos, size, font_size, eng::Color{1, 0.85f, 0.6f, 1});
    // The component sits on the text line, which is blanked but not hidden here, so hiding the
    // button does not affect the watcher.
    auto& watch = line.add<ConnectionStatus>();
    watch.Status = line.get<eng::Text>();
    watch.Quit = &eng::ui::button(parent, "Quit", "Quit", quit_pos, {180, 54}, [&watch] { watch.On_Clk_Quit(); });
    watch.Quit->set_active(false);
    return watch;
}
