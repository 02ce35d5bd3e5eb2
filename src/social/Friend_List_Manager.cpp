/*
 * Runs the home screen's friends panel. Opening it empties the list and asks the server; the
 * answer refills Friend_List, and each tab then builds its rows from that one list without asking
 * again, except that Requests has its own query and returning to the friends tab reloads.
 * Left_Counter holds the side tab (1 friends, 2 requests, 3 blocked) and Upper_Counter the sub-tab
 * (1 Facebook, 2 all); update() shows both. The tabs share one row parent, so each choice clears
 * the rows of the one before.
 */
#include "social/Friend_List_Manager.h"

#include "common/HomeView.h"
#include "common/IMGLoader.h"
#include "common/TabHighlight.h"
#include "core/BusyOverlay.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "core/SoundManager.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/RowList.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "social/Facebook_Friends.h"
#include "social/FillFriendRow.h"
#include "social/Friend_List_Row.h"
#include "social/Friend_Request_Row.h"
#include "social/RequestNews.h"

void Friend_List_Manager::show_loader(bool on) {
    if (!HomeView::current)
        return;
    if (on)
        BusyOverlay::Show(HomeView::current->Loader, "FL");
    else
        BusyOverlay::Hide(HomeView::current->Loader);
}

// The swap releases the vector's memory, which clear() would keep. Rows already built hold places
// in this list, so they go first.
void Friend_List_Manager::drop_friends() {
    if (HomeView::current && HomeView::current->Friend_List_Parent)
        eng::drop_rows(*HomeView::current->Friend_List_Parent);
    std::vector<Friend_Data>().swap(Friend_List);
}

// The callers pass 1 with an empty id list for a "GSP" log-in and 2 with the Graph's ids for "FB".
void Friend_List_Manager::Send_FrindList(eng::Json ids, int flt) {
    const auto& c = Live(Game_Config::Instance, "Game_Config");
    SocketHandler::Send(
        Envelope::make("FL", {{"user_id", c._id}, {"user_uid", c.UniqueID}, {"tIds", std::move(ids)}, {"flt", flt}}));
}

// "Close" hides the panel and frees its data; "Open" starts over from the first tabs with a fresh
// request; other choices only click. The panel itself appears when the answer arrives, in
// On_Friend_List().
void Friend_List_Manager::On_Clk_Friend_Btn(const std::string& choice) {
    SoundManager::Click();
    auto* menu = HomeView::current;
    if (choice == "Close") {
        if (menu && menu->Friend_List_Screen)
            menu->Friend_List_Screen->set_active(false);
        drop_friends();
        return;
    }
    if (choice != "Open")
        return;
    drop_friends();
    // Back to the first tabs, to agree with On_Friend_List(), which lists "Facebook" when the
    // answer comes.
    Upper_Counter = 1;
    Left_Counter = 1;
    auto* receiver = SocketEventReceiver::Inst;
    // Opening the panel counts as having seen the notifications, so the counter and its badge are
    // cleared together.
    if (eng::world().active_scene() == "Home" && receiver && receiver->Notification_Counter > 0) {
        receiver->Notification_Counter = 0;
        if (menu && menu->Notification_Counter)
            menu->Notification_Counter->set_active(false);
    }
    const std::string kind = eng::world().services().settings->get_string("isLoginWithSaved");
    if (kind == "GSP")
        Send_FrindList(eng::Json::array(), 1);
    else if (kind == "FB")
        Facebook_Friends::GetFriends([](eng::Json ids) {
            if (Inst) // the home screen may have gone while the Graph answered
                Send_FrindList(std::move(ids), 2);
        });
    show_loader(true);
}

// Numbers 1 and 2 are the sub-tabs, 3 to 5 the side tabs; pressing the tab already shown does
// nothing. From Requests, 3 sets Left_Counter to 1, lists what is held, then reopens, which drops
// that list and asks the server anew.
void Friend_List_Manager::For_upper_Line(int n) {
    if (n == 1 && Upper_Counter != 1) {
        Upper_Counter = 1;
        show_loader(true);
        Set_Row_List("Facebook");
    } else if (n == 2 && Upper_Counter != 2) {
        Upper_Counter = 2;
        show_loader(true);
        Set_Row_List("All");
    } else if (n == 3 && Left_Counter != 1) {
        Left_Counter = 1;
        show_loader(true);
        Set_Row_List("Facebook");
        On_Clk_Friend_Btn("Open");
    } else if (n == 4 && Left_Counter != 2) {
        show_loader(true);
        Left_Counter = 2;
        // Matches no listing branch in Set_Row_List(), so it leaves the parent without rows;
        // On_Request_List() appends to it and relies on that.
        Set_Row_List("Requests");
        const auto& c = Live(Game_Config::Instance, "Game_Config");
        SocketHandler::Send(Envelope::make("LFR", {{"user_id", c._id}}));
    } else if (n == 5 && Left_Counter != 3) {
        Left_Counter = 3;
        show_loader(true);
        Set_Row_List("Blocked");
    }
}

// Picks which friends the chosen tab shows and in what order, then has the rows rebuilt from those
// places. Choices other than the three listing ones give no rows.
void Friend_List_Manager::Set_Row_List(const std::string& choice) {
    SoundManager::Click();
    auto& menu = Live(HomeView::current, "HomeView");
    if (!menu.Friend_List_Parent)
        return;
    // Places in Friend_List: the rows read their friend when they come into view, and a list changed meanwhile
    // (an answer cut short) shows fewer rows, never a friend that is gone.
    std::vector<std::uint32_t> rows;
    const bool blocked = choice == "Blocked";
    // Online friends come first, each group in the answer's order, blocked ones left out. With
    // friends 0 offline, 1 online, 2 online and blocked, 3 offline, the rows are 1, 0, 3.
    auto two_passes = [&](bool facebook_only) {
        for (bool online : {true, false})
            for (std::uint32_t k = 0; k < Friend_List.size(); ++k) {
                const Friend_Data& r = Friend_List[k];
                if (!r.Is_Block && r.Online() == online && (!facebook_only || r.Is_Facebook_Friend))
                    rows.push_back(k);
            }
    };
    if (choice == "All") {
        two_passes(false);
    } else if (choice == "Facebook") {
        if (HomeView::signed_in_with_facebook())
            two_passes(true);
        else if (Login_Btn)
            Login_Btn->set_active(true);
    } else if (blocked) {
        for (std::uint32_t k = 0; k < Friend_List.size(); ++k)
            if (Friend_List[k].Is_Block)
                rows.push_back(k);
    }
    // Taken before the call: the lambda moves `rows` away, and the order in which arguments are
    // evaluated is not fixed.
    const std::size_t count = rows.size();
    eng::rebuild_rows(*menu.Friend_List_Parent, menu.Friend_List_Row, "Friend_List_Row", count, kRowPitch,
                      [this, rows = std::move(rows), blocked](eng::Object& o, size_t k) {
                          auto* row = o.get<Friend_List_Row>();
                          if (!row || rows[k] >= Friend_List.size())
                              return;
                          const Friend_Data& r = Friend_List[rows[k]];
                          FillFriendRow(*row, r);
                          row->Online_Sprite = Online_Sprite;
                          row->Offline_Sprite = Offline_Sprite;
                          row->Is_Blocked = blocked;
                          if (row->ChatBtn)
                              row->ChatBtn->interactable = !blocked;
                          if (row->Block_Btn && !row->Block_Btn->children().empty())
                              if (auto* caption = row->Block_Btn->children().front()->get<eng::Text>())
                                  caption->text = blocked ? "UNBLOCK" : "BLOCK";
                          // Joining needs a table to go to and one that is not private; a friend
                          // who is at no table has an empty Room_ID.
                          if (row->Join_Btn)
                              row->Join_Btn->interactable = !r.is_Private && !r.Room_ID.empty();
                          row->update();
                      });
    // Requests come with their own answer; the Facebook tab asks to sign in instead when it cannot list any.
    const bool facebook_login = choice == "Facebook" && !HomeView::signed_in_with_facebook();
    const char* empty = choice == "All"        ? "No friends yet"
                        : choice == "Facebook" ? (facebook_login ? "" : "No Facebook friends yet")
                        : blocked              ? "No blocked players"
                                               : "";
    eng::say_when_empty(*menu.Friend_List_Parent, empty);
    // Also ends the wait begun when the panel was opened, since On_Friend_List() finishes through
    // here.
    show_loader(false);
}

// "Remove" marks the friend blocked and "Add" unblocks. The match is by ID, unlike the server's
// block list, which goes by Unique_ID. Only the held record changes here: nothing is sent and the
// rows stay until the next Set_Row_List().
void Friend_List_Manager::On_add_Block_users(const std::string& id, const std::string& choice) {
    SoundManager::Click();
    if (choice != "Add" && choice != "Remove")
        return;
    for (auto& r : Friend_List)
        if (r.ID == id)
            r.Is_Block = choice == "Remove";
}

// Derives the tabs' look from the two counters each time, so code that switches tabs only has to
// set a counter. The sub-tabs are shown on the friends tab alone.
void Friend_List_Manager::update() {
    tab_highlight(Online, Upper_Counter == 1);
    tab_highlight(All, Upper_Counter == 2);
    tab_highlight(Buddies, Left_Counter == 1);
    tab_highlight(Requests, Left_Counter == 2);
    tab_highlight(Blocked, Left_Counter == 3);
    const bool friends_tab = Left_Counter == 1;
    if (Online)
        Online->set_active(friends_tab);
    if (All)
        All->set_active(friends_tab);
    if (Login_Btn)
        Login_Btn->set_active(friends_tab && Upper_Counter == 1 && !HomeView::signed_in_with_facebook());
    if (List_Of_Friends && List_Of_Friends->parent()) {
        // The list's top edge sits below its parent's top by the room the tabs above it take.
        const float top = List_Of_Friends->parent()->size.y / 2 + (friends_tab ? kTopWithSubTabs : kTopWithoutSubTabs);
        // The position is the list's centre, so half its height comes off the wanted top edge: top
        // 300 and height 500 give y 50.
        List_Of_Friends->position.y = top - List_Of_Friends->size.y / 2;
    }
}

// Replaces the whole list with the answer's friends. A member missing from an element throws out
// of here, before blocks are applied or rows built.
void Friend_List_Manager::On_Friend_List(const eng::JsonText& e) {
    auto& manager = Live(Inst, "Friend_List_Manager");
    auto& menu = Live(HomeView::current, "HomeView");
    manager.drop_friends();
    if (menu.Friend_List_Screen)
        menu.Friend_List_Screen->set_active(true);
    for (const auto& element : Inbound::array(e, "data")) {
        Friend_Data& r = manager.Friend_List.emplace_back();
        r.Read(element);
        // "tbl_type" is asked for only while the friend is online, since Inbound::text throws on a
        // missing member and an offline friend need not carry it. Values other than "0" and "1"
        // leave is_Private false.
        if (!r.Socket_Id.empty()) {
            const std::string kind = Inbound::text(element, "tbl_type");
            if (kind == "0" || kind == "1")
                r.is_Private = kind == "1";
        }
    }
    // Has to follow the last emplace_back, because it works through pointers into the vector, and
    // precede the listing, which filters on Is_Block.
    Friend_Data_Game::apply_blocks(e, manager.Friend_List);
    manager.Set_Row_List("Facebook");
}

// Reads the requests into copies first and builds the rows afterwards. If an element lacks a
// member, the requests read before it still get their rows and the error goes on to the caller.
void Friend_List_Manager::On_Request_List(const eng::JsonText& e) {
    auto& manager = Live(Inst, "Friend_List_Manager");
    auto& menu = Live(HomeView::current, "HomeView");
    if (!menu.Friend_List_Parent || !manager.Request_Row)
        return;
    eng::Object& parent = *menu.Friend_List_Parent;
    // Holds its own text, so the row callback depends neither on the message nor on this
    // function's locals.
    struct Request {
        std::string id, user_name, uid, picture, socket_id, chips;
    };
    std::vector<Request> requests;
    // The rows are built once from what was read, also when a missing member stops the reading.
    auto build = [&] {
        // Counted before the lambda below empties `requests`; for the same reason build() can run
        // only once.
        const std::size_t count = requests.size();
        eng::append_rows(parent, manager.Request_Row, "Friend_Request_Row", count, kRowPitch,
                         [requests = std::move(requests)](eng::Object& o, size_t k) {
                             auto* row = o.get<Friend_Request_Row>();
                             if (!row)
                                 return;
                             const Request& r = requests[k];
                             row->ID = r.id;
                             if (row->Name)
                                 row->Name->text = r.user_name;
                             row->Unique_ID = r.uid;
                             if (row->PP)
                                 row->PP->LoadIMG(r.picture);
                             row->Socket_ID = r.socket_id;
                             // Grouped for display here, whereas friend rows show their chips as
                             // received.
                             if (row->Chips)
                                 row->Chips->text = NumberText::grouped_text(r.chips);
                         });
        eng::say_when_empty(parent, "No friend requests");
    };
    try {
        for (const auto& element : Inbound::array(e, "data")) {
            // Read whole before a row is built: a member missing stops the list without a half-filled row.
            Request r{Inbound::text(element, "_id"),      Inbound::text(element, "un"),
                      Inbound::text(element, "uid"),      Inbound::text(element, "pp"),
                      Inbound::text(element, "socketId"), Inbound::text(element, "chips")};
            // Both ids are copied into the row, so a request lacking either is skipped and the
            // rest still show.
            if (r.id.empty() || r.uid.empty()) {
                eng::Log::write("friend requests: a request without the sender's ids; no row for it");
                continue;
            }
            requests.push_back(std::move(r));
        }
    } catch (const InboundError&) {
        // With nothing read there are no rows to build, and the "No friend requests" text is not
        // shown for an answer that failed.
        if (!requests.empty())
            build();
        throw;
    }
    // Before the rows take the requests over.
    std::vector<std::string> ids;
    for (const Request& r : requests)
        ids.push_back(r.id);
    build();
    // Reached only when the answer was read to its end, so a partial list is not reported as the
    // full one; the ids can be empty.
    RequestNews::Listed(Live(Game_Config::Instance, "Game_Config")._id, ids);
}
