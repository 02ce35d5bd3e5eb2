/*
 * Runs the table's chat window: ready-made messages and typed text meet in one input field, and
 * sending turns that field into a "GSM" request without adding a log line itself. Add_Line only
 * queues a message. The next update turns the queue into line objects, then stacks the lines from
 * the bottom and destroys those that no longer fit.
 */
#include "table/Table_Chat_Manager.h"

#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/LineLayout.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "table/Chat_Bubble.h"
#include "table/Pop_Up_Manager_Game.h"

namespace {
constexpr float kMessagePitch = 56;
constexpr float kLineGap = 4;
// At most what the log can show of one-line messages: a burst of chat keeps no more.
constexpr int kMaxLines = 12;
} // namespace

void Table_Chat_Manager::start() {
    if (!Parent)
        return;
    auto& w = eng::world();
    int i = 0;
    for (const std::string& message : Predefine_Messages) {
        eng::Object& button = w.instantiate(Message_Template, *Parent, "Message_" + std::to_string(i++));
        if (!button.children().empty())
            if (auto* text = button.children().front()->get<eng::Text>())
                text->text = message;
        // The listener holds its own copy of the message, so it does not depend on the list
        // staying unchanged. A press only fills the input field; nothing is sent yet.
        if (auto* b = button.get<eng::Button>())
            b->add_listener([this, message] { Set_Text(message); });
    }
    // With a height of 300 the start is y = (300 - 56) / 2 = 122, half a pitch below the top edge
    // at 150, and the step is one pitch down.
    eng::lay_out_line(*Parent, {0, (Parent->size.y - kMessagePitch) / 2}, {0, -kMessagePitch});
}

void Table_Chat_Manager::update() {
    if (Send && Enter_Message)
        Send->interactable = !Enter_Message->text.empty();
    if (!Chat_Parent)
        return;
    // Comes before the stacking, so that new lines get their place in the frame that builds them.
    build_pending();
    // The lines stack up from the bottom, newest lowest, each as tall as its text. Those pushed past the log's
    // top by newer ones are released at once, so that a long evening of chat costs neither memory nor frame time.
    float bottom = -Chat_Parent->size.y / 2 + kLineGap;
    const float top = Chat_Parent->size.y / 2;
    int place = 0;
    const auto& lines = Chat_Parent->children();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        eng::Object& line = **it;
        if (line.destroy_pending())
            continue;
        const float height = line.size.y;
        // The newest line, at place 0, stays even when it alone is taller than the log. In a log
        // 100 high, bottom starts at -46 and top is 50: lines of 40 end at -6 and 38, and a third
        // would end at 82, so it goes.
        if (!line.active() || place >= kMaxLines || (place > 0 && bottom + height > top)) {
            line.destroy();
            continue;
        }
        line.position.y = bottom + height / 2;
        bottom += height + kLineGap;
        ++place;
    }
}

void Table_Chat_Manager::Open_Close(bool open) {
    SoundManager::Click();
    auto* popups = Pop_Up_Manager_Game::Inst;
    if (!popups)
        return;
    if (popups->Black_Layer)
        popups->Black_Layer->set_active(open);
    if (open)
        popups->Open(Pop_Up_Manager_Game::Chat);
    else
        popups->Close(Pop_Up_Manager_Game::Chat);
}

void Table_Chat_Manager::On_Clk_Send() {
    SoundManager::Click();
    auto* config = Game_Config::Instance;
    if (!config || !Enter_Message)
        return;
    SocketHandler::Send(Envelope::make("GSM", {{"user_id", config->_id},
                                               {"roomId", config->RoomID},
                                               {"sender_name", config->userName},
                                               {"type", 2},
                                               {"msg", Enter_Message->text},
                                               {"to", ""}}));
    Enter_Message->focused = true;
    // Emptied only after the envelope has taken the text.
    Enter_Message->set_text({});
}

void Table_Chat_Manager::Set_Text(const std::string& s) {
    if (Enter_Message)
        Enter_Message->set_text(s);
}

void Table_Chat_Manager::Add_Line(bool own, const std::string& message) {
    if (!Chat_Parent)
        return;
    pending_.push_back({own, message});
    // Of 15 messages in one frame, the first 3 are dropped and the last 12 get built.
    if (pending_.size() > static_cast<size_t>(kMaxLines))
        pending_.pop_front();
}

// Needs Chat_Parent to be set; update checks it before calling.
void Table_Chat_Manager::build_pending() {
    for (const Pending& p : pending_) {
        eng::Object& line = eng::world().instantiate(p.own ? Own_Line_Template : Other_Line_Template, *Chat_Parent,
                                                     p.own ? "Own_Line" : "Line");
        if (auto* bubble = line.get<Chat_Bubble>()) {
            bubble->Message = p.message;
            bubble->Set_Data();
        }
    }
    pending_.clear();
}
