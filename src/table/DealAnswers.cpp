/*
 * Each handler reads one server message, records it in the ledger and only then updates the table,
 * so the screen follows the recorded deal. The order of messages matters: a dealt card is judged
 * against the bid card, which must have come first. The countdown and the showing of the result
 * outlast their handlers, so they run as routines on the receiver's object.
 */
#include "table/DealAnswers.h"

#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/SoundManager.h"
#include "net/SocketEventReceiver.h"
#include "platform/App.h"
#include "platform/Notifier.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "table/Bet_Handler.h"
#include "table/CardCode.h"
#include "table/Game_Controller.h"
#include "table/Player_Manager.h"
#include "table/SeatWidget.h"
#include "table/SlotRule.h"
#include "table/Time_Manager.h"

namespace {
eng::Object& receiver_object() {
    return Live(SocketEventReceiver::Inst, "SocketEventReceiver").object();
}
} // namespace

void DealAnswers::StartTimer(const eng::JsonText& e) {
    // The ledger and the countdown get the same truncated number: 9500 ms gives 9 for both.
    const int t = Seconds(Inbound::integer(e, "data.time"));
    Live(Game_Config::Instance, "Game_Config").ledger.deal_started(t);
    Live(Bet_Handler::Inst, "Bet_Handler").Hard_Reset();
    eng::world().start_routine(receiver_object(), Game_Controller::Game_Start_Timer(t), Game_Controller::kCountdown);
    Live(Player_Manager::Inst, "Player_Manager").Hard_Reset();
}

void DealAnswers::BidCard(const eng::JsonText& e) {
    auto& c = Live(Game_Config::Instance, "Game_Config");
    c.ledger.bid_card(Inbound::text(e, "data.card"));
    // The card is kept for the deal's dealt cards; it is shown only at the table.
    if (auto* table = Game_Controller::Inst) {
        const CardCode card = CardCode::Split(c.Bid_Card);
        table->Set_Bid_Card(card.suit, card.rank);
    }
}

void DealAnswers::BettingWindow(const eng::JsonText& e) {
    const int t_ms = Inbound::integer(e, "data.time");
    auto& c = Live(Game_Config::Instance, "Game_Config");
    // Only the exact name "SBST" opens window 2; another name counts as window 1.
    c.ledger.window_opened(Inbound::text(e, "en") == "SBST" ? 2 : 1, Seconds(t_ms));
    auto& players = Live(Player_Manager::Inst, "Player_Manager");
    // Index 0 is the player's own seat. The panel, vibration, notification and sound are for a
    // player taking part in this deal; for an onlooker the code goes straight on to the seat
    // timers.
    SeatWidget* own = players.Widget(0);
    if (own && own->Active_ && c.is_Playing) {
        auto& panel = Live(Bet_Handler::Inst, "Bet_Handler");
        // Reset comes before opening, so a bet placed in the first window does not leave the
        // buttons locked in the second.
        panel.Reset();
        panel.Open_Close_Anim("Open");
        auto& services = eng::world().services();
        if (SoundManager::Inst && SoundManager::Inst->is_Vibration)
            services.app->vibrate();
        if (SocketEventReceiver::Inst && SocketEventReceiver::Inst->isPaused)
            services.notifier->post("Kalvo-Tenri", "Take Your Turn");
        SoundManager::Play(SoundClip::Betting_Opens);
    }
    // What remains is the seat timers, which are started only in the Game scene.
    if (eng::world().active_scene() != "Game")
        return;
    for (size_t i = 0; i < players.Players.size(); ++i) {
        SeatWidget* seat = players.Widget(i);
        Time_Manager* timer = players.Timer(i);
        if (seat && timer && seat->Active_)
            timer->Set_timer_img(Seconds(t_ms));
    }
}

void DealAnswers::DealtCard(const eng::JsonText& e) {
    const CardCode card = CardCode::Split(Inbound::text(e, "data.card"));
    const int side = Inbound::integer(e, "data.type");
    auto& c = Live(Game_Config::Instance, "Game_Config");
    // An empty bid card has an empty rank, which a dealt code without a rank would match as a win.
    // Throwing here also keeps the card out of the ledger.
    if (c.Bid_Card.empty())
        throw InboundError("a dealt card before any bid card");
    // Only ranks are compared: with bid card "10h", a dealt "10s" wins and a dealt "9h" does not.
    const bool winning = card.rank == CardCode::RankOf(c.Bid_Card);
    c.ledger.card_dealt(Inbound::text(e, "data.card"), side, winning);
    auto& table = Live(Game_Controller::Inst, "Game_Controller");
    if (winning) {
        // A winning card with another side number is recorded in the ledger but not thrown.
        if (side == 0 || side == 1)
            table.Throw_Wining_Card(side == 0, card.suit, card.rank);
        return;
    }
    table.Throw_Cards1(card.suit, card.rank, side);
}

void DealAnswers::Result(const eng::JsonText& e) {
    auto& c = Live(Game_Config::Instance, "Game_Config");
    std::vector<For_Win> lines;
    // The same lines are kept twice because the ledger takes over its list by move, while the
    // other is still needed for the seats.
    std::vector<Ledger::Line> ledger_lines;
    for (auto& line : Inbound::array(e, "data.winnerInfo")) {
        For_Win w;
        w.Slot = SlotRule::Read(line, "slot");
        w.Win_Amount = Inbound::integer(line, "winAmount");
        w.Loss_Amount = Inbound::integer(line, "lostAmount");
        lines.push_back(w);
        ledger_lines.push_back({.slot = w.Slot, .won = w.Win_Amount, .lost = w.Loss_Amount});
    }
    // The own line is the slot the bet was reported from; with none reported (a rejoin restored the deal), the
    // seat the player holds.
    Player_Manager::Win_Context context;
    context.ticket = c.ledger.result(std::move(ledger_lines), c.is_Playing ? c.Slot_Number : -1);
    context.table = c.ledger.table();
    auto& players = Live(Player_Manager::Inst, "Player_Manager");
    // After_Win copies the lines before they are moved into the routine; in the other order it
    // would be given a moved-from list.
    players.After_Win.insert(players.After_Win.end(), lines.begin(), lines.end());
    eng::world().start_routine(receiver_object(), Player_Manager::Set_Data_After_Win(std::move(lines), context));
}
