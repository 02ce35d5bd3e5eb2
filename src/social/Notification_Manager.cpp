/*
 * Loads the notification list when its screen opens, and keeps the home screen's unread badge.
 * Opening sends "NL" and the answer replaces the list and rebuilds the rows; closing sends "NC"
 * and lets go of both. The badge runs separately: a count that comes outside the home scene is
 * left with the socket receiver instead of being drawn.
 */
#include "social/Notification_Manager.h"

#include "common/HomeView.h"
#include "common/IMGLoader.h"
#include "core/BusyOverlay.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/SoundManager.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "platform/RowList.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "social/Notification_Row.h"

void Notification_Manager::update() {
    // Follows the list itself, so the notice also shows between opening and the answer, when the
    // list is still empty.
    if (No_Notification)
        No_Notification->set_active(Notification_List.empty());
}

void Notification_Manager::Open_Close(bool open) {
    SoundManager::Click();
    const auto& c = Live(Game_Config::Instance, "Game_Config");
    if (open) {
        if (Screen)
            Screen->set_active(true);
        SocketHandler::Send(Envelope::make("NL", {{"user_id", c._id}, {"uid", c.UniqueID}}));
        if (HomeView::current)
            BusyOverlay::Show(HomeView::current->Loader, "NL");
    } else {
        SocketHandler::Send(Envelope::make("NC", {{"user_id", c._id}}));
        if (Screen)
            Screen->set_active(false);
        if (Parent)
            eng::drop_rows(*Parent);
        // The swap releases the storage as well as the entries. The next opening therefore starts
        // from an empty list.
        std::vector<Notification_Data>().swap(Notification_List);
    }
}

void Notification_Manager::On_List(const eng::JsonText& e) {
    auto& manager = Live(Inst, "Notification_Manager");
    // An answer replaces the list instead of adding to it, so asking twice gives no duplicates.
    manager.Notification_List.clear();
    for (const auto& element : Inbound::array(e, "data")) {
        Notification_Data& n = manager.Notification_List.emplace_back();
        n.ID = Inbound::text(element, "_id");
        n.from = Inbound::text(element, "from");
        n.type = Inbound::text(element, "type");
        n.Message = Inbound::text(element, "msg");
        n.status = Inbound::text(element, "status");
        // The dotted name reaches into the nested "user_data" object, where the sender's picture
        // and name sit.
        n.PP = Inbound::text(element, "user_data.pp");
        n.U_name = Inbound::text(element, "user_data.un");
    }
    if (manager.Parent) {
        // A copy: a row taken out (replied to, cleared) leaves the list's own order in place.
        const std::size_t count = manager.Notification_List.size();
        eng::rebuild_rows(*manager.Parent, manager.Row, "Notification_Row", count, kRowPitch,
                          [list = manager.Notification_List](eng::Object& o, size_t k) {
                              auto* row = o.get<Notification_Row>();
                              if (!row)
                                  return;
                              const Notification_Data& n = list[k];
                              row->ID = n.ID;
                              row->from = n.from;
                              row->Profile_URL = n.PP;
                              row->type = n.type;
                              row->status = n.status;
                              if (row->PP)
                                  row->PP->LoadIMG(n.PP);
                              if (row->U_name)
                                  row->U_name->text = n.U_name;
                              if (row->Message)
                                  row->Message->text = n.Message;
                          });
    }
}

void Notification_Manager::On_Count(const eng::JsonText& e) {
    const int count = Inbound::integer(e, "urmsg");
    // The badge belongs to the home scene, so elsewhere the number is only stored and no widget is
    // touched.
    if (eng::world().active_scene() != "Home") {
        Live(SocketEventReceiver::Inst, "SocketEventReceiver").Notification_Counter = count;
        return;
    }
    eng::Object* badge = HomeView::current ? HomeView::current->Notification_Counter : nullptr;
    if (!badge)
        return;
    // Zero or less hides the badge: a count of 0 shows nothing, a count of 3 shows the badge with
    // "3".
    if (count < 1) {
        badge->set_active(false);
        return;
    }
    badge->set_active(true);
    // The label is looked for on the badge's first child only; without one the badge still
    // appears, with its text unchanged.
    if (!badge->children().empty())
        if (auto* label = badge->children().front()->get<eng::Text>())
            label->text = Inbound::text(e, "urmsg");
}
