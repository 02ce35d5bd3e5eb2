/*
 * Queues table invitations and shows them one at a time, the front of Waiting being the one on
 * screen. A message is appended and, if it is alone, drawn while its fields are still being read.
 * Either answer hides the popup and takes the front off; accepting also sends "JFT" for its room,
 * rejecting sends nothing. If others remain, the next is shown at once.
 */
#include "social/Invited_Popup.h"

#include "common/IMGLoader.h"
#include "common/Palette.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Toast.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"

void Invited_Popup::On_Clk_Accept_reject(const std::string& choice) {
    SoundManager::Click();
    if (choice != "Accept" && choice != "Reject")
        return;
    object().set_active(false);
    const std::string room = Room_ID;
    if (!Waiting.empty())
        Waiting.pop_front();
    // With rooms 7, 9, 7 queued and the first accepted, the pop leaves 9, 7 and the erase leaves
    // 9, which is shown next. An invitation without a room erases nothing.
    if (choice == "Accept") {
        // Others to the table being joined are answered with it.
        std::erase_if(Waiting, [&room](const Invitation& i) { return !room.empty() && i.Room_ID == room; });
        if (room.empty()) {
            eng::Log::write("invitation: no room to join; nothing sent");
            eng::Toast::show(kNoRoom);
        } else {
            const auto& c = Live(Game_Config::Instance, "Game_Config");
            SocketHandler::Send(Envelope::make("JFT", {{"user_id", c._id}, {"roomId", room}}));
        }
    }
    if (!Waiting.empty())
        Show_First(true);
}

// Waiting must not be empty here, as front() of an empty deque is undefined; the callers see to
// that.
void Invited_Popup::Show_First(bool picture) {
    const Invitation& i = Waiting.front();
    object().set_active(true);
    if (Name)
        Name->text = i.Name;
    if (picture && PP) {
        // Nothing of an earlier invitation may show under this one's sender.
        PP->Clear();
        if (!i.Picture.empty())
            PP->LoadIMG(i.Picture);
    }
    Room_ID = i.Room_ID;
    if (Boot_Value)
        Boot_Value->text = i.Boot_Value;
}

void Invited_Popup::On_Invite(const eng::JsonText& e) {
    auto& popup = Live(Inst, "Invited_Popup");
    // The count includes the shown invitation: at size 9 one is shown and eight wait, so the next
    // is dropped.
    if (popup.Waiting.size() > kMaxWaiting) {
        eng::Log::write("invitation: " + std::to_string(popup.Waiting.size()) + " wait already; this one is dropped");
        return;
    }
    if (!popup.object().active())
        popup.Waiting.clear(); // none is shown, so none waits
    // A reference into a deque stays valid as others are added behind it.
    Invitation& i = popup.Waiting.emplace_back();
    const bool shown = popup.Waiting.size() == 1;
    // Drawn while still blank, so the last invitation's name, room and boot value are gone before
    // the new fields are read.
    if (shown)
        popup.Show_First(true);
    // Read in order; the shown popup follows each field as it is read.
    i.Name = Inbound::text(e, "un");
    if (shown)
        popup.Show_First(false);
    i.Picture = Inbound::text(e, "pp");
    if (shown && popup.PP)
        popup.PP->LoadIMG(i.Picture);
    i.Room_ID = Inbound::text(e, "roomId");
    i.Boot_Value = Inbound::text(e, "bootvalue");
    if (shown)
        popup.Show_First(false);
}

void Invited_Popup::Build(eng::Object& popup) {
    using namespace eng;
    // Both buttons keep a reference to this component, so it has to live as long as they can be
    // pressed.
    auto& p = popup.add<Invited_Popup>();
    ui::text(popup, "Title", "Table Invitation", {0, 110}, {560, 44}, 30, ui::kGold);
    p.PP = &IMGLoader::Build(popup, "PP", -200, 20, 100);
    p.Name = ui::name_text(popup, "Name", {60, 45}, {360, 40}, 28, ui::kWhite, Align::Left).get<Text>();
    ui::text(popup, "Boot_Label", "Boot value", {-20, 0}, {160, 30}, 22, ui::kWhite, Align::Left);
    p.Boot_Value = ui::text(popup, "Boot_Value", "", {150, 0}, {200, 30}, 24, ui::kGold, Align::Left).get<Text>();
    ui::button(
        popup, "Accept", "Accept", {-110, -100}, {180, 60}, [&p] { p.On_Clk_Accept_reject("Accept"); },
        Palette::kGreen);
    ui::button(popup, "Reject", "Reject", {110, -100}, {180, 60}, [&p] { p.On_Clk_Accept_reject("Reject"); });
}
