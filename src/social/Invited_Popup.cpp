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
    if (choice != "Accept")
        return;
    if (Room_ID.empty()) {
        eng::Log::write("invitation: no room to join; nothing sent");
        eng::Toast::show(kNoRoom);
        return;
    }
    const auto& c = Live(Game_Config::Instance, "Game_Config");
    SocketHandler::Send(Envelope::make("JFT", {{"user_id", c._id}, {"roomId", Room_ID}}));
}

void Invited_Popup::On_Invite(const eng::JsonText& e) {
    auto& popup = Live(Inst, "Invited_Popup");
    // Nothing of an earlier invitation may show under this one's sender, nor send its room.
    popup.Room_ID.clear();
    for (eng::Text* t : {popup.Name, popup.Boot_Value})
        if (t)
            t->text.clear();
    if (popup.PP)
        popup.PP->Clear();
    popup.object().set_active(true);
    const std::string name = Inbound::text(e, "un");
    if (popup.Name)
        popup.Name->text = name;
    const std::string picture = Inbound::text(e, "pp");
    if (popup.PP)
        popup.PP->LoadIMG(picture);
    popup.Room_ID = Inbound::text(e, "roomId");
    const std::string boot = Inbound::text(e, "bootvalue");
    if (popup.Boot_Value)
        popup.Boot_Value->text = boot;
}

void Invited_Popup::Build(eng::Object& popup) {
    using namespace eng;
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
