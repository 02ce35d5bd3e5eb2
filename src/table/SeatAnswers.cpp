/*
 * Applies the server's answers about who sits where to the global game state, the ledger and the
 * seat widgets. A join rebuilds the whole record list and loads the table scene, whose seat
 * manager fills the seats from those records. Later messages about a player sitting down, leaving
 * or standing up change single records and widgets in place. The slot number links a record to its
 * seat, and the own slot decides whether a departure concerns the local player. When a departure
 * leaves no record behind, the table state is cleared and the home scene loaded.
 */
#include "table/SeatAnswers.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/HomeView.h"
#include "core/BusyOverlay.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "core/PLaying_Players_Info.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Toast.h"
#include "platform/World.h"
#include "table/Bet_Handler.h"
#include "table/Game_Controller.h"
#include "table/Opp_Profile_Img.h"
#include "table/Player_Manager.h"
#include "table/Player_Profile_Img.h"
#include "table/SlotRule.h"

namespace {

// Without with_bets the robot flag and both bids keep the values a new record starts with.
PLaying_Players_Info seat_record(const eng::Json& p, bool with_bets) {
    PLaying_Players_Info r;
    r.ID = Inbound::text(p, "uid");
    r.U_name = Inbound::text(p, "playerInfo.un");
    r.Chips = Inbound::text(p, "playerInfo.chips");
    r.Profile_Img = Inbound::text(p, "playerInfo.pp");
    r.Is_Active = Inbound::boolean(p, "active");
    r.slot_Number = SlotRule::Read(p, "slot");
    if (with_bets) {
        r.Is_Robot = Inbound::boolean(p, "is_robot");
        r.Andar_Bid = Inbound::integer(p, "andarCardBid");
        r.Bahar_Bid = Inbound::integer(p, "baharCardBid");
    }
    return r;
}

// A row shows its last few cards: of a longer list only the last kMaxKeptCards are kept (a deal of one deck
// never reaches it), so a hostile answer cannot make the table hold or lay out more.
constexpr size_t kMaxKeptCards = 64;

std::vector<std::string> kept_cards(const eng::Json& codes) {
    // The comparison also keeps the unsigned subtraction from wrapping. Of 70 codes, 6 are skipped
    // and those from index 6 on are kept; of 10, none is skipped.
    const size_t skip = codes.size() > kMaxKeptCards ? codes.size() - kMaxKeptCards : 0;
    if (skip > 0)
        eng::Log::write("join answer: " + std::to_string(codes.size()) + " cards in a row; the last " +
                        std::to_string(kMaxKeptCards) + " kept");
    std::vector<std::string> kept;
    kept.reserve(codes.size() - skip);
    for (size_t i = skip; i < codes.size(); ++i)
        kept.push_back(Inbound::text_of(codes[i]));
    return kept;
}

// Gives an empty name when no record holds the slot.
std::string name_at(const Game_Config& c, int slot) {
    for (const auto& r : c.Currently_Playing)
        if (r.slot_Number == slot)
            return r.U_name;
    return {};
}

void remove_records(Game_Config& c, int slot) {
    std::erase_if(c.Currently_Playing, [slot](const PLaying_Players_Info& r) { return r.slot_Number == slot; });
}

// Empties every opponent seat showing `slot`; a watcher also sees the sit-here marker on it.
void free_opponent_seats(int slot, bool show_marker) {
    auto& players = Live(Player_Manager::Inst, "Player_Manager");
    // Starts at 1 because element 0 is the own seat, which the callers reset through own_seat().
    for (size_t i = 1; i < players.Players.size(); ++i) {
        SeatWidget* seat = players.Widget(i);
        // The widget's own slot_No is compared, so this works whether or not the player's record
        // is still kept.
        if (!seat || seat->slot_No != slot)
            continue;
        seat->Reset_Seat();
        if (show_marker && seat->Sit_here_Anim)
            seat->Sit_here_Anim->set_active(true);
    }
}

SeatWidget& own_seat() {
    auto* seat = Live(Player_Manager::Inst, "Player_Manager").Widget(0);
    return Live(seat, "Player_Profile_Img");
}

void close_bet_panel() {
    if (auto* panel = Bet_Handler::Inst; panel && panel->isFooterIsShowing)
        panel->Open_Close_Anim("Close");
}

void leave_table(Game_Config& c) {
    c.is_Playing = false;
    c.Is_in_Table = false;
    c.Currently_Playing.clear();
    c.reset_table_state();
}

// A player alone at a table who stands up or leaves goes home.
void empty_table_rule(Game_Config& c) {
    // Runs after the records have been updated; one remaining player is enough to keep the table
    // open.
    if (!c.Currently_Playing.empty())
        return;
    leave_table(c);
    Game_Config::LoadNextScene("Home");
}

} // namespace

std::string SeatAnswers::Moved_Text(long long boot_value) {
    return "You moved to another table (boot value " + NumberText::grouped(boot_value) + ").";
}

void SeatAnswers::JoinTable(const eng::JsonText& e) {
    auto& c = Live(Game_Config::Instance, "Game_Config");
    // A switch asked at the table is answered by this join, whatever it holds (a join from home answers none).
    const std::string switching_from = std::exchange(Switching_From, {});
    // The scene is tested here, before the load at the end can change it.
    const bool switching = !switching_from.empty() && eng::world().active_scene() == "Game";
    // The answer to a rejoin carries the server's balance, which counts whatever this client missed meanwhile.
    bool rejoin = false;
    if (auto* link = SocketHandler::Instance) {
        rejoin = link->rejoin_answer_due;
        // Cleared as soon as it is read, so that one join alone counts as the answer to the
        // rejoin.
        link->rejoin_answer_due = false;
    }
    // Emptied before the refusal is looked at, so a refused join does not leave the previous
    // table's players behind.
    c.Currently_Playing.clear();
    const bool refused = Inbound::has(e, "Message");
    if (refused) {
        c.ledger.join_refused(Inbound::text(e, "Message"));
        eng::Toast::show(Inbound::text(e, "Message"));
        // At home only the busy overlay has to go; from any other scene the player is taken home.
        if (eng::world().active_scene() == "Home") {
            if (auto* home = HomeView::current)
                BusyOverlay::Hide(home->Loader);
        } else {
            Game_Config::LoadNextScene("Home");
        }
        // A refusal without data ends here. One that carries data goes on to fill the table state
        // like an accepted join, but gets no toast about the switch.
        if (!Inbound::has(e, "data"))
            return;
    }
    if (Inbound::has(e, "data._id"))
        c.RoomID = Inbound::text(e, "data._id");
    if (Inbound::has(e, "data.is_private")) {
        const int is_private = Inbound::integer(e, "data.is_private");
        // Any other number leaves the earlier setting as it was.
        if (is_private == 1 || is_private == 0)
            Live(SocketEventReceiver::Inst, "SocketEventReceiver").isPrivateTable = is_private == 1;
    }
    std::optional<Ledger::Chips> own_chips;
    std::vector<std::string> names;
    for (auto& p : Inbound::array(e, "data.players")) {
        const bool own = Inbound::text(p, "uid") == c._id;
        if (own) {
            // Rotation_Indexes turns the ring from this slot, so it must be set before the table
            // scene starts.
            c.Slot_Number = SlotRule::Read(p, "slot");
            // Read on a rejoin only; on a plain join own_chips stays empty and the ledger gets a
            // null pointer instead of a figure.
            if (rejoin)
                own_chips = Inbound::integer(p, "playerInfo.chips");
        }
        c.Currently_Playing.push_back(seat_record(p, true));
        // The own entry is an empty string rather than left out, so the list keeps one entry per
        // player in the order of the message.
        names.push_back(own ? std::string() : c.Currently_Playing.back().U_name);
    }
    c.Table_ID = Inbound::text(e, "data.tinfo._id");
    c.boot_Value = Inbound::integer(e, "data.tinfo.tblbet_value");
    // The room and the boot value were read above because both are handed over here. The names are
    // moved out, so the list is not to be used afterwards.
    c.ledger.joined(c.RoomID, own_chips ? &*own_chips : nullptr, c.boot_Value, std::move(names));
    // An answer without this field keeps the flag from before, and the block below then follows
    // that older value.
    if (Inbound::has(e, "data.igs"))
        c.Is_Game_Started = Inbound::boolean(e, "data.igs");
    if (c.Is_Game_Started) {
        c.ledger.bid_card(Inbound::text(e, "data.bidCard"));
        // The cast makes the addition run in Ledger::Chips instead of int; bids of 200 and 300 are
        // restored as 500.
        for (const auto& r : c.Currently_Playing)
            c.ledger.bets_restored(r.slot_Number, static_cast<Ledger::Chips>(r.Andar_Bid) + r.Bahar_Bid);
        // The running deal's cards replace whatever an earlier join left: a rejoin, a switch or sitting down
        // again would otherwise show the old deal's cards beside the new ones.
        c.Andar_card_List = kept_cards(Inbound::array(e, "data.andarCard"));
        c.Bahar_card_List = kept_cards(Inbound::array(e, "data.baharCard"));
    }
    c.is_Playing = true;
    c.Is_in_Table = true;
    // Loaded last, so that the seat manager's start finds the records, the own slot and the cards
    // complete.
    Game_Config::LoadNextScene("Game");
    // Asked from room A, an answer for room A reads as a stay and one for room B as a move. A join
    // that answers no switch shows neither text.
    if (switching && !refused)
        eng::Toast::show(c.RoomID == switching_from ? kStayed : Moved_Text(c.boot_Value));
}

void SeatAnswers::NewUser(const eng::JsonText& e) {
    auto& c = Live(Game_Config::Instance, "Game_Config");
    PLaying_Players_Info record = seat_record(Inbound::member(e, "data"), false);
    // One player a slot: a newcomer replaces whoever was kept there, so what is kept stays a table's worth.
    remove_records(c, record.slot_Number);
    // Reported before the record is moved into the list, since its name and ID are still needed
    // here.
    c.ledger.seat_changed(Ledger::Fact::Kind::Sat_Down, record.slot_Number, record.U_name, record.ID == c._id);
    c.Currently_Playing.push_back(std::move(record));
    if (auto* players = Player_Manager::Inst) // seated only at the table; the record is kept meanwhile
        players->Set_New_User_Join_Data();
}

void SeatAnswers::RoomLeave(const eng::JsonText& e) {
    auto& c = Live(Game_Config::Instance, "Game_Config");
    const std::string slot = Inbound::text(e, "data.slot");
    const std::string type = Inbound::text(e, "data.type");
    // With neither slot nor type there is no seat to free, so the player just goes home; the
    // ledger and the records are left alone.
    if (slot.empty() && type.empty()) {
        c.is_Playing = false;
        c.Is_in_Table = false;
        Game_Config::LoadNextScene("Home");
        return;
    }
    const int s = SlotRule::Of(slot);
    // The name is looked up in the records, so this has to come before any of the branches removes
    // the leaver's record.
    c.ledger.seat_changed(Ledger::Fact::Kind::Left, s, name_at(c, s), s == c.Slot_Number);
    if (s == c.Slot_Number) {
        c.is_Playing = false;
        if (type == "remove") {
            // Ends the stay at the table altogether, while "standup" below removes just the own
            // record and leaves Is_in_Table set, so the player can go on watching.
            leave_table(c);
            // The table's net: the server's figure covers the last sitting only.
            c.Chips_After_Game = c.ledger.left_table(Inbound::integer(e, "data.chips"));
            c.After_Game = true;
            Game_Config::LoadNextScene("Home");
        } else if (type == "standup") {
            remove_records(c, s);
            SeatWidget& own = own_seat();
            own.Reset_Seat();
            if (own.Sit_here_Anim)
                own.Sit_here_Anim->set_active(true);
            if (auto* table = Game_Controller::Inst; table && table->Footer)
                table->Footer->set_active(false);
        }
        close_bet_panel();
        if (Game_Config::show_interstitial)
            Game_Config::show_interstitial();
    } else {
        // is_Playing is false for a watcher, who therefore gets the marker on the freed seat; a
        // seated player does not.
        free_opponent_seats(s, !c.is_Playing);
        remove_records(c, s);
    }
    empty_table_rule(c);
}

void SeatAnswers::StandUp(const eng::JsonText& e) {
    auto& c = Live(Game_Config::Instance, "Game_Config");
    const int s = SlotRule::Read(e, "data.slot");
    c.ledger.seat_changed(Ledger::Fact::Kind::Stood_Up, s, name_at(c, s), s == c.Slot_Number);
    if (s == c.Slot_Number) {
        c.is_Playing = false;
        remove_records(c, s);
        SeatWidget& own = own_seat();
        // Tested before Reset_Seat, which clears the widget's ID. If the own seat shows somebody
        // else, the button and the footer are left as they are.
        if (own.ID == c._id) {
            if (auto* table = Game_Controller::Inst) {
                if (table->StendUpButton)
                    table->StendUpButton->set_active(false);
                if (table->Footer)
                    table->Footer->set_active(false);
            }
        }
        own.Reset_Seat();
        if (own.Sit_here_Anim)
            own.Sit_here_Anim->set_active(true);
        close_bet_panel();
    } else {
        // Unlike a leave, another player's stand-up puts no sit-here marker on the seat, even for
        // a watcher.
        free_opponent_seats(s, false);
        remove_records(c, s);
    }
    empty_table_rule(c);
}
