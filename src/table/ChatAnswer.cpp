/*
 * Turns one chat message into a log line, for type "2", and then a bubble at the seats whose user
 * name equals the sender's. A type "2" message with no chat log returns before the bubbles are
 * reached.
 */
#include "table/ChatAnswer.h"

#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "platform/Object.h"
#include "platform/Utf8.h"
#include "table/Chat_Bubble.h"
#include "table/Player_Manager.h"
#include "table/Pop_Up_Manager_Game.h"
#include "table/SeatWidget.h"
#include "table/Table_Chat_Manager.h"

void ChatAnswer::Handle(const eng::JsonText& e) {
    const auto& c = Live(Game_Config::Instance, "Game_Config");
    const std::string type = Inbound::text(e, "data.type");
    if (type == "2") {
        const std::string sender = Inbound::text(e, "data.sender_name");
        const std::string msg = Inbound::text(e, "data.msg");
        auto* chat = Table_Chat_Manager::Inst;
        if (!chat) // table chat away from the table: nothing to show it on
            return;
        // The player's own message coming back from the server also closes the chat popup and
        // hides its layer.
        if (sender == c.userName) {
            chat->Add_Line(true, msg);
            if (auto* popups = Pop_Up_Manager_Game::Inst) {
                popups->Close(Pop_Up_Manager_Game::Chat);
                if (popups->Black_Layer)
                    popups->Black_Layer->set_active(false);
            }
        } else {
            // The name is cut to 7 characters before the dots: "Alexander" saying "hi" gives
            // "Alexand... : hi".
            chat->Add_Line(false, eng::utf8::prefix(sender, kNameLength) + "... : " + msg);
        }
    }
    const std::string sender = Inbound::text(e, "data.sender_name");
    const std::string msg = Inbound::text(e, "data.msg");
    auto* players = Player_Manager::Inst;
    if (!players) // the seats' bubbles exist only at the table
        return;
    for (size_t i = 0; i < players->Players.size(); ++i) {
        SeatWidget* seat = players->Widget(i);
        // Without the check for an empty sender, such a message would match seats whose name is
        // empty.
        if (!seat || !seat->Chat_Indi || sender.empty() || seat->User_n != sender)
            continue;
        seat->Chat_Indi->show(msg);
    }
}
