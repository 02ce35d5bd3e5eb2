/*
 * Runs the single chat popup from opening to sending. Open fills it for one addressee and stores
 * the ID that On_Clk_Send later puts into the message. The active scene decides which message goes
 * out and whether the table's dark layer has to be lifted. Sending and closing both go through
 * hide(), which deactivates the popup but keeps its ID and text until the next Open replaces them.
 */
#include "social/Personal_Chat.h"

#include "common/IMGLoader.h"
#include "common/Palette.h"
#include "common/TableView.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Live.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {
void hide_black_layer() {
    if (TableView::dim)
        TableView::dim(false);
}
} // namespace

// Send can be pressed only while the field holds text; a single space counts as text.
void Personal_Chat::update() {
    if (Send && S)
        Send->interactable = !S->text.empty();
}

void Personal_Chat::Open(const std::string& id, const std::string& picture, const std::string& name) {
    if (!Inst) {
        eng::Log::write("personal chat: no chat popup");
        return;
    }
    Personal_Chat& chat = *Inst;
    chat.object().set_active(true);
    chat.ID = id;
    if (chat.PP)
        chat.PP->LoadIMG(picture);
    if (chat.U_name)
        chat.U_name->text = name;
    if (chat.S) {
        chat.S->set_text({});
        chat.S->focused = true;
    }
    // Applies the emptied field to the Send button at once instead of waiting for the next update.
    chat.update();
}

void Personal_Chat::hide() {
    // Focus is dropped while the popup is still active; Open sets it again.
    if (S)
        S->focused = false;
    object().set_active(false);
}

void Personal_Chat::On_Clk_Send() {
    SoundManager::Click();
    const auto& c = Live(Game_Config::Instance, "Game_Config");
    const std::string msg = S ? S->text : std::string();
    if (eng::world().active_scene() == "Home") {
        SocketHandler::Send(Envelope::make("SM", {{"user_id", c._id}, {"other_id", ID}, {"msg", msg}}));
    } else {
        // Every scene other than Home comes here, and the addressee goes as "to" instead of
        // "other_id".
        SocketHandler::Send(Envelope::make("GSM", {{"user_id", c._id},
                                                   {"roomId", c.RoomID},
                                                   {"sender_name", c.userName},
                                                   {"type", 1},
                                                   {"msg", msg},
                                                   {"to", ID}}));
        if (TableView::own_chat)
            TableView::own_chat(msg);
        hide_black_layer();
    }
    hide();
}

void Personal_Chat::On_Clk_close() {
    SoundManager::Click();
    hide();
    if (eng::world().active_scene() == "Game")
        hide_black_layer();
}

void Personal_Chat::Build(eng::Object& popup) {
    using namespace eng;
    auto& chat = popup.add<Personal_Chat>();
    ui::text(popup, "Title", "Personal Chat", {0, 200}, {500, 50}, 32, ui::kGold);
    chat.PP = &IMGLoader::Build(popup, "PP", -250, 100, 90);
    Text& name = *ui::name_text(popup, "U_name", {20, 100}, {400, 40}, 28, ui::kWhite, Align::Left).get<Text>();
    chat.U_name = &name;
    Object& input = ui::image(popup, "S", {-60, -40}, {480, 56}, ui::kWhite, "input");
    chat.S = &input.add<InputField>();
    chat.S->placeholder = "Type a message";
    // The handler refers to the component on this same popup, so the two must live equally long.
    chat.Send = ui::button(popup, "Send", "Send", {250, -40}, {130, 56}, [&chat] { chat.On_Clk_Send(); }).get<Button>();
    ui::button(
        popup, "Personal_Chat_Close", "X", {310, 200}, {56, 56}, [&chat] { chat.On_Clk_close(); }, Palette::kGrey);
}
