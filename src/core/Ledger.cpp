/*
 * Keeps the balance, the running deal's bets and the table's net in step. A bet leaves the balance
 * at once and its stake waits in a queue until it is reported or refused. A result's credit waits
 * under a ticket until settle pays it, a server figure replaces it or the next result pays it
 * early. Events are also noted as numbered facts for readers.
 */
#include "core/Ledger.h"

#include <algorithm>

#include "platform/Log.h"

Ledger::Ledger(Chips& balance, std::string& bid_card) : balance_(balance), bid_card_(bid_card) {}

// Stake 100, won 190, lost 0 gives 90. Without a payout the larger of stake and loss counts once:
// stake 100 and lost 100 give -100, not -200.
Ledger::Chips Ledger::Net(Chips stakes, Chips won, Chips lost) {
    if (won < 1)
        return -std::max(stakes, lost);
    return won - lost - stakes;
}

void Ledger::set_balance(Chips chips) {
    balance_ = chips;
}

Ledger::Fact& Ledger::note(Fact::Kind kind) {
    // The oldest fact makes room for the new one, while seq goes on rising, so a reader can notice
    // a gap.
    if (facts_.size() >= kKeptFacts)
        facts_.pop_front();
    Fact& f = facts_.emplace_back();
    f.kind = kind;
    f.seq = ++seq_;
    return f;
}

Ledger::Chips Ledger::server_balance(Chips chips) {
    // Taken before the balance is overwritten: 900 held and 1000 reported return 100.
    const Chips changed = chips - balance_;
    set_balance(chips);
    if (ticket_ != 0)
        eng::Log::write("ledger: the server's balance counts the last result; its credit is not added again");
    // With the ticket at 0, a later settle for the dropped credit does nothing.
    ticket_ = 0;
    credit_ = 0;
    return changed;
}

void Ledger::joined(const std::string& room, const Chips* own_chips, Chips boot, std::vector<std::string> names) {
    if (room != room_) {
        room_ = room;
        ++table_;
        table_net_ = 0;
        before_sitting_ = 0;
    } else if (!own_chips) {
        // If the net is -200 here and the server reports 50 for the next sitting, left_table
        // returns -150.
        before_sitting_ = table_net_; // sat down again at the same table
    }
    new_deal();
    winner_ = kNoSide;
    if (own_chips)
        table_net_ += server_balance(*own_chips);
    Fact& f = note(Fact::Kind::Joined);
    f.amount = boot;
    f.names = std::move(names);
}

void Ledger::join_refused(const std::string& why) {
    note(Fact::Kind::Join_Refused).text = why;
}

Ledger::Chips Ledger::left_table(Chips server_figure_of_last_sitting) {
    const Chips net = before_sitting_ + server_figure_of_last_sitting;
    // With the room forgotten, joining the same one again counts as a new table.
    room_.clear();
    table_net_ = 0;
    before_sitting_ = 0;
    table_cleared();
    return net;
}

void Ledger::table_cleared() {
    new_deal();
    winner_ = kNoSide;
    bid_card_.clear();
}

void Ledger::new_deal() {
    // From here until the next place_bet, bet_refused finds nothing waiting and returns false.
    waiting_.clear();
    own_[0] = own_[1] = 0;
    bets_.clear();
    bet_slot_ = -1;
}

// Call it after joined, which clears the bets, and once per slot, since bets_of reads only a
// slot's first entry.
void Ledger::bets_restored(int slot, Chips amount) {
    if (amount > 0)
        bets_.emplace_back(slot, amount);
}

void Ledger::seat_changed(Fact::Kind kind, int slot, const std::string& name, bool own) {
    Fact& f = note(kind);
    f.slot = slot;
    f.text = name;
    f.own = own;
}

bool Ledger::place_bet(int side, Chips amount) {
    if (side != 0 && side != 1)
        return false;
    if (amount <= 0 || balance_ < amount)
        return false;
    set_balance(balance_ - amount);
    // The net moves with the balance: a stake of 50 and a later credit of 120 leave it at 70.
    table_net_ -= amount;
    waiting_.push_back(amount);
    return true;
}

bool Ledger::bet_refused() {
    if (waiting_.empty())
        return false;
    set_balance(balance_ + waiting_.front());
    table_net_ += waiting_.front();
    waiting_.pop_front();
    return true;
}

void Ledger::bet_reported(int slot, int side, Chips amount, bool own) {
    auto it = std::find_if(bets_.begin(), bets_.end(), [slot](const auto& b) { return b.first == slot; });
    if (it == bets_.end())
        bets_.emplace_back(slot, amount);
    else
        it->second += amount;
    if (own) {
        bet_slot_ = slot;
        // The report confirms the oldest waiting stake. place_bet already took it from the
        // balance, so nothing is deducted here.
        if (!waiting_.empty())
            waiting_.pop_front();
        if (side == 0 || side == 1)
            own_[side] += amount;
    }
    Fact& f = note(Fact::Kind::Bet);
    f.slot = slot;
    f.side = side;
    f.amount = amount;
    f.own = own;
}

void Ledger::deal_started(int seconds) {
    new_deal();
    note(Fact::Kind::Deal_Started).amount = seconds;
}

void Ledger::window_opened(int window, int seconds) {
    Fact& f = note(Fact::Kind::Window);
    f.window = window;
    f.amount = seconds;
}

void Ledger::bid_card(const std::string& code) {
    bid_card_ = code;
    note(Fact::Kind::Bid_Card).text = code;
}

void Ledger::card_dealt(const std::string& code, int side, bool winning) {
    // A card after the deciding one is the next deal's.
    winner_ = kNoSide;
    if (winning && (side == 0 || side == 1))
        winner_ = side;
    Fact& f = note(Fact::Kind::Card);
    f.text = code;
    f.side = side;
    f.winning = winning;
}

std::uint64_t Ledger::result(std::vector<Line> lines, int own_slot) {
    // The slot of a reported own bet goes before the seat passed in. When both are negative, no
    // line is the player's.
    const int own = bet_slot_ >= 0 ? bet_slot_ : own_slot;
    Chips credit = 0;
    bool has_credit = false;
    for (Line& line : lines) {
        line.own = own >= 0 && line.slot == own;
        // The two figures overlap, so the larger is used, not the sum. Restored stakes are in
        // bets_ only.
        line.staked = line.own ? std::max(own_stakes(), bets_of(line.slot)) : bets_of(line.slot);
        line.net = Net(line.staked, line.won, line.lost);
        if (line.own && line.won >= 1) {
            // The stake is not subtracted again: stake 100 and won 190 credit 190, though the
            // line's net is 90.
            credit += line.won - line.lost;
            has_credit = true;
        }
    }
    lines_ = lines;
    ++results_;
    note(Fact::Kind::Result).lines = std::move(lines);
    if (ticket_ != 0)
        settle(ticket_); // an earlier result's credit is not lost to a quick next one
    if (!has_credit)
        return 0;
    ticket_ = ++tickets_;
    credit_ = credit;
    return ticket_;
}

void Ledger::settle(std::uint64_t ticket) {
    // A ticket already paid or replaced no longer matches, so settling twice credits once.
    if (ticket == 0 || ticket != ticket_)
        return;
    set_balance(balance_ + credit_);
    table_net_ += credit_;
    ticket_ = 0;
    credit_ = 0;
}

Ledger::Chips Ledger::own_stake(int side) const {
    return side == 0 || side == 1 ? own_[side] : 0;
}

Ledger::Chips Ledger::bets_of(int slot) const {
    for (const auto& b : bets_)
        if (b.first == slot)
            return b.second;
    return 0;
}
