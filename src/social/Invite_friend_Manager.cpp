/*
 * Asks for the friends, filters the answer and builds the invitation rows. Opening clears the old
 * list and sends "FL", at once or after the Facebook ids have come; the answer refills Friend_List
 * and always lands on the Online tab. Changing tabs sends nothing: it filters the same list again.
 * Rows refer to friends by their place in that list, so list and rows are dropped together.
 */
#include "social/Invite_friend_Manager.h"

#include "common/IMGLoader.h"
#include "common/PopupScale.h"
#include "common/TabHighlight.h"
#include "common/TableView.h"
#include "core/BusyOverlay.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/RowList.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "social/Facebook_Friends.h"
#include "social/FillFriendRow.h"
#include "social/Invite_Friend_Row.h"

void Invite_friend_Manager::hide_loader() {
    if (TableView::loader)
        BusyOverlay::Hide(TableView::loader());
}

void Invite_friend_Manager::drop_friends() {
    if (Parent)
        eng::drop_rows(*Parent);
    // Swapping with an empty vector gives the storage back too, which clear() would keep.
    std::vector<Friend_Data_Game>().swap(Friend_List);
}

void Invite_friend_Manager::Friend_List1(eng::Json ids) {
    const auto& c = Live(Game_Config::Instance, "Game_Config");
    SocketHandler::Send(Envelope::make("FL", {{"user_id", c._id}, {"tIds", std::move(ids)}, {"flt", 2}}));
}

void Invite_friend_Manager::On_Clk_Invite_Btn(const std::string& choice) {
    SoundManager::Click();
    if (choice == "Close") {
        scale_popup(object(), 0, 0.1f);
        if (TableView::dim)
            TableView::dim(false);
        drop_friends();
        return;
    }
    if (choice != "Open")
        return;
    drop_friends();
    Left_Counter = 1;
    const std::string kind = eng::world().services().settings->get_string("isLoginWithSaved");
    // "GSP" asks straight away with no ids, while "FB" first needs the ids from the Graph, so its
    // request leaves only in the callback.
    if (kind == "GSP")
        Friend_List1(eng::Json::array());
    else if (kind == "FB")
        Facebook_Friends::GetFriends([](eng::Json ids) {
            if (Inst) // the table may have gone while the Graph answered
                Friend_List1(std::move(ids));
        });
    if (TableView::loader)
        BusyOverlay::Show(TableView::loader(), "FL");
    if (TableView::open_invitation)
        TableView::open_invitation();
}

void Invite_friend_Manager::build(bool invitable, bool offline, bool marks) {
    if (!Parent)
        return;
    // Places in Friend_List, read as each row comes into view (see the friends screen).
    std::vector<std::uint32_t> rows;
    // Invitable friends come first, offline ones after them. With place 0 offline, 1 online and
    // free, 2 online at a table, Online gives {1}, All gives {1, 0} and Offline gives {0}; place 2
    // is in none. No place comes twice, as the first filter requires Online() and the second its
    // opposite.
    if (invitable)
        for (std::uint32_t k = 0; k < Friend_List.size(); ++k)
            if (Invitable(Friend_List[k]))
                rows.push_back(k);
    if (offline)
        for (std::uint32_t k = 0; k < Friend_List.size(); ++k)
            if (!Friend_List[k].Is_Block && !Friend_List[k].Online())
                rows.push_back(k);
    const std::size_t count = rows.size();
    eng::rebuild_rows(*Parent, Row, "Invite_Friend_Row", count, kRowPitch,
                      [this, rows = std::move(rows), marks](eng::Object& o, size_t k) {
                          auto* row = o.get<Invite_Friend_Row>();
                          // The callback holds places, not friends, so a place past the end of a
                          // list that has since shrunk is skipped.
                          if (!row || rows[k] >= Friend_List.size())
                              return;
                          const Friend_Data_Game& r = Friend_List[rows[k]];
                          FillFriendRow(*row, r);
                          row->Is_Blocked = false;
                          const bool can_invite = Invitable(r);
                          if (row->Online_Offline && marks)
                              row->Online_Offline->sprite = can_invite ? Online_S : Offline_S;
                          if (row->Invite_Btn)
                              row->Invite_Btn->interactable = can_invite;
                      });
    // Without offline rows this is the Online tab; with both kinds it is All, otherwise Offline.
    eng::say_when_empty(*Parent, !offline    ? "No friends online yet"
                                 : invitable ? "No friends yet"
                                             : "No friends offline");
}

void Invite_friend_Manager::Set_Online_Data() {
    build(true, false, false); // the rows keep the template's mark
    hide_loader();
}

void Invite_friend_Manager::Set_Data(const std::string& choice) {
    SoundManager::Click();
    const int n = choice == "Online" ? 1 : choice == "All" ? 2 : choice == "Offline" ? 3 : 0;
    // An unknown choice or the tab already shown keeps the present rows.
    if (n == 0 || n == Left_Counter)
        return;
    Left_Counter = n;
    // Tab 1 gives (true, false), tab 2 (true, true) and tab 3 (false, true) for invitable and
    // offline.
    build(n != 3, n != 1, true);
    hide_loader();
}

void Invite_friend_Manager::update() {
    tab_highlight(Online, Left_Counter == 1);
    tab_highlight(All_friends, Left_Counter == 2);
    tab_highlight(Offline, Left_Counter == 3);
}

void Invite_friend_Manager::On_Friend_List(const eng::JsonText& e) {
    auto& manager = Live(Inst, "Invite_friend_Manager");
    manager.drop_friends();
    // Set directly, because Set_Data would return early when Online is already the chosen tab.
    manager.Left_Counter = 1;
    for (const auto& element : Inbound::array(e, "data"))
        manager.Friend_List.emplace_back().Read(element);
    // Has to come before the rows are built, since both filters read Is_Block.
    Friend_Data_Game::apply_blocks(e, manager.Friend_List);
    manager.Set_Online_Data();
}
