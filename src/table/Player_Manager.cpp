/*
 * Maps server slots to the seats on screen and pushes the seated players' records into the seat
 * widgets. Rotation_Indexes derives the slot-to-seat list from the own slot and the table size,
 * then runs Set_Data, which turns each record's slot into a seat and fills the widget there. A
 * newcomer takes the same path through Set_New_User_Join_Data and relies on the ring having been
 * turned before. Widget and Timer share one lookup cache. The win routine stands apart: it is
 * static, waits, and only then looks up the current manager.
 */
#include "table/Player_Manager.h"

#include "core/Game_Config.h"
#include "core/Live.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "table/Opp_Profile_Img.h"
#include "table/Player_Profile_Img.h"
#include "table/SeatWidget.h"
#include "table/Time_Manager.h"

void Player_Manager::start() {
    // At once: the scene starts before its first message, and a message that arrives with the join answer
    // ("NU", "SB", "GSM") must find the ring turned and filled.
    Rotation_Indexes();
}

// Null for an index past the list or an empty entry; otherwise a pointer into found_, good until a
// later call resizes that cache.
const Player_Manager::Found* Player_Manager::Lookup(size_t seat) const {
    if (seat >= Players.size() || !Players[seat])
        return nullptr;
    if (found_.size() != Players.size())
        found_.assign(Players.size(), Found{});
    Found& f = found_[seat];
    eng::Object& o = *Players[seat];
    // Found again when the seat list changed, or what a seat holds or is named did.
    const bool own = o.name == "0";
    // A fresh Found has a null seat, so the first lookup of a seat fills it.
    if (f.seat != &o || o.components().size() != f.components || own != f.own) {
        f.seat = &o;
        f.components = o.components().size();
        f.own = own;
        f.widget = own ? static_cast<SeatWidget*>(o.get<Player_Profile_Img>())
                       : static_cast<SeatWidget*>(o.get<Opp_Profile_Img>());
        f.timer = o.get<Time_Manager>();
    }
    return &f;
}

SeatWidget* Player_Manager::Widget(size_t seat) const {
    const Found* f = Lookup(seat);
    return f ? f->widget : nullptr;
}

Time_Manager* Player_Manager::Timer(size_t seat) const {
    const Found* f = Lookup(seat);
    return f ? f->timer : nullptr;
}

int Player_Manager::Seat_Of_Slot(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= Positions_List.size())
        return -1;
    const int seat = Positions_List[static_cast<size_t>(slot)];
    // The rotation list and the seat list are sized independently, so an entry may point past the
    // seats.
    if (seat < 0 || static_cast<size_t>(seat) >= Players.size()) {
        eng::Log::write("slot " + std::to_string(slot) + " maps to seat " + std::to_string(seat) +
                        ", which this table does not have");
        return -1;
    }
    return seat;
}

void Player_Manager::Rotation_Indexes() {
    auto* config = Game_Config::Instance;
    if (!config)
        return;
    const int own = config->Slot_Number;
    const int total = config->Total_Players;
    // With an unusable own slot or no table size the earlier mapping stays, and the modulo below
    // gets no zero divisor; Set_Data still runs.
    if (own < 0 || static_cast<size_t>(own) >= Positions_List.size() || total <= 0) {
        eng::Log::write("own slot " + std::to_string(own) + " has no entry in the seat rotation");
    } else {
        Positions_List[static_cast<size_t>(own)] = 0;
        // Slots count on from the own one and wrap. With own slot 3 of 5, slot 4 gets seat 1, slot
        // 0 seat 2, slot 1 seat 3 and slot 2 seat 4.
        for (int i = 1; i < total; ++i) {
            const size_t slot = static_cast<size_t>((own + i) % total);
            if (slot < Positions_List.size())
                Positions_List[slot] = i;
        }
    }
    Set_Data();
}

void Player_Manager::Set_Data() {
    auto& config = Live(Game_Config::Instance, "Game_Config");
    for (auto& record : config.Currently_Playing) {
        const int seat = Seat_Of_Slot(record.slot_Number);
        SeatWidget* widget = seat < 0 ? nullptr : Widget(static_cast<size_t>(seat));
        if (!widget)
            continue;
        // Fill comes before the widget's Set_Data, which draws the name and loads the picture that
        // Fill copied.
        widget->Fill(record);
        if (config.Is_Game_Started) {
            if (record.Andar_Bid > 0)
                SeatWidget::show_badge(widget->Andar_Bid, record.Andar_Bid);
            if (record.Bahar_Bid > 0)
                SeatWidget::show_badge(widget->Bahar_Bid, record.Bahar_Bid);
        }
        widget->Set_Data();
    }
}

void Player_Manager::Set_New_User_Join_Data() {
    auto& config = Live(Game_Config::Instance, "Game_Config");
    if (config.Currently_Playing.empty())
        return;
    // The newcomer is taken to be the last record, so callers append it first.
    const auto& record = config.Currently_Playing.back();
    const int seat = Seat_Of_Slot(record.slot_Number);
    SeatWidget* widget = seat < 0 ? nullptr : Widget(static_cast<size_t>(seat));
    if (!widget)
        return;
    if (widget->Sit_here_Anim)
        widget->Sit_here_Anim->set_active(false);
    widget->Fill(record);
    widget->Set_Data();
}

void Player_Manager::Hard_Reset() {
    After_Win.clear();
    for (size_t i = 0; i < Players.size(); ++i)
        if (auto* timer = Timer(i); timer && timer->Win)
            timer->Win->set_active(false);
}

eng::Routine Player_Manager::Set_Data_After_Win(std::vector<For_Win> lines, Win_Context context) {
    co_await eng::wait(1.5);
    auto* config = Game_Config::Instance;
    if (!config) {
        eng::Log::write("deal result: no global state; nothing to settle");
        co_return;
    }
    // Settled before the table check, so the credit does not depend on the table still being open.
    config->ledger.settle(context.ticket);
    auto* self = Inst && config->ledger.table() == context.table ? Inst : nullptr;
    if (!self) {
        eng::Log::write("deal result: its table is gone; no win marks");
        co_return;
    }
    for (const For_Win& line : lines) {
        if (line.Win_Amount < 1)
            continue;
        // Seats are matched by the slot their widget shows now, not by ring position.
        for (size_t i = 0; i < self->Players.size(); ++i) {
            SeatWidget* widget = self->Widget(i);
            if (!widget || line.Slot != widget->slot_No)
                continue;
            if (auto* timer = self->Timer(i); timer && timer->Win)
                timer->Win->set_active(true);
        }
    }
}
