/*
 * Turns the facts in the table's ledger into sentences and hands each to the output function. Each
 * tick compares the ledger's last sequence number with the last one told, passes the newer facts
 * to tell in order, and then reports the balance if it differs from the last one reported. tell
 * also adds up the player's own results, which finish reads for the closing line, so finish
 * belongs after the last tick.
 */
#include "app/Narrator.h"

#include "core/Game_Config.h"
#include "table/CardCode.h"
#include "table/Deal_Result.h"

namespace {
// Any value other than 0 and 1 reads as "no side".
std::string side_name(int side) {
    return side == 0 ? "Andar" : side == 1 ? "Bahar" : "no side";
}
} // namespace

std::string Narrator::chips(long long amount) {
    return Deal_Result::Grouped(amount);
}

std::string Narrator::card_name(const std::string& code) {
    const CardCode card = CardCode::Split(code);
    const char* suit = card.suit == "s"   ? "spades"
                       : card.suit == "c" ? "clubs"
                       : card.suit == "h" ? "hearts"
                       : card.suit == "d" ? "diamonds"
                                          : nullptr;
    // An unknown suit or an empty rank gives back the raw code, so the line still shows what
    // arrived.
    if (!suit || card.rank.empty())
        return code;
    const std::string& r = card.rank;
    // Only the letter ranks are spelled out; a number passes through, so rank "Q" with suit "s"
    // gives "queen of spades" and "10" stays "10".
    const std::string rank = r == "A" ? "ace" : r == "J" ? "jack" : r == "Q" ? "queen" : r == "K" ? "king" : r;
    return rank + " of " + suit;
}

std::string Narrator::seat(int slot, bool own, const std::string& name) const {
    if (own)
        return "you";
    std::string known = name;
    // Callers without a name pass an empty one, and it is then looked up by slot among the current
    // players. If none matches, slot 3 reads "seat 3"; with a name it reads "Guest (seat 3)".
    if (const Game_Config* c = Game_Config::Instance; c && known.empty())
        for (const auto& p : c->Currently_Playing)
            if (p.slot_Number == slot)
                known = p.U_name;
    return known.empty() ? "seat " + std::to_string(slot) : known + " (seat " + std::to_string(slot) + ")";
}

void Narrator::finish() {
    if (deals_ > 0)
        out_("session: " + std::to_string(deals_) + (deals_ == 1 ? " deal, " : " deals, ") + "net " +
             Deal_Result::Signed(session_net_) + " chips");
    else
        out_("session: no deal played");
}

void Narrator::tick() {
    const Game_Config* c = Game_Config::Instance;
    if (!c)
        return;
    const Ledger& ledger = c->ledger;
    if (ledger.last_fact() > told_) {
        const auto& facts = ledger.facts();
        // The ledger may no longer hold the oldest untold facts. With told_ at 4 and the first
        // held fact at 8, 8 - 4 - 1 = 3 facts (5, 6 and 7) are reported as skipped.
        if (!facts.empty() && facts.front().seq > told_ + 1)
            out_("(" + std::to_string(facts.front().seq - told_ - 1) + " earlier events not told)");
        // Facts told in earlier frames can still be in the list, so the sequence number filters
        // them out.
        for (const Ledger::Fact& f : facts)
            if (f.seq > told_)
                tell(f);
        told_ = ledger.last_fact();
    }
    // last_chips_ is empty until the first report, so even a first balance of 0 is told.
    if (c->_id.empty() || (last_chips_ && *last_chips_ == c->Chips))
        return;
    last_chips_ = c->Chips;
    out_("your balance: " + chips(c->Chips) + " chips");
}

void Narrator::tell(const Ledger::Fact& f) {
    using Kind = Ledger::Fact::Kind;
    switch (f.kind) {
    case Kind::Joined: {
        std::string players;
        // An empty name in the list stands for the player.
        for (const auto& name : f.names)
            players += (players.empty() ? "" : ", ") + (name.empty() ? std::string("you") : name);
        out_("joined a table (boot value " + chips(f.amount) + "), players: " + (players.empty() ? "none" : players));
        break;
    }
    case Kind::Join_Refused:
        out_("could not join the table: " + f.text);
        break;
    case Kind::Sat_Down:
        out_((f.own ? std::string("you") : f.text) + " sat down at seat " + std::to_string(f.slot));
        break;
    case Kind::Left:
    case Kind::Stood_Up:
        out_(seat(f.slot, f.own, f.text) + (f.kind == Kind::Left ? " left the table" : " stood up"));
        break;
    case Kind::Deal_Started:
        out_("new deal: starts in " + std::to_string(f.amount) + " s");
        break;
    case Kind::Bid_Card:
        out_("bid card: " + card_name(f.text));
        break;
    case Kind::Window:
        out_(std::string(f.window == 2 ? "second" : "first") + " betting window: " + std::to_string(f.amount) + " s");
        break;
    case Kind::Card: {
        std::string line = "card to " + side_name(f.side) + ": " + card_name(f.text);
        if (f.winning)
            line += ", the bid card's rank: " + side_name(f.side) + " wins";
        out_(line);
        break;
    }
    case Kind::Bet:
        out_("bet: " + chips(f.amount) + " on " + side_name(f.side) + " by " + seat(f.slot, f.own, ""));
        break;
    case Kind::Result:
        if (f.lines.empty())
            out_("result: nobody bet in this deal");
        for (const Ledger::Line& line : f.lines) {
            // Only the player's own lines count towards the session: a deal that broke even adds 1
            // to deals_ and 0 to the net, and one without an own line adds nothing.
            if (line.own) {
                session_net_ += line.net;
                ++deals_;
            }
            const std::string who = seat(line.slot, line.own, "");
            // A loss is negated for the text: a net of -500 reads "lost 500".
            out_(line.net > 0   ? "result: " + who + " won " + chips(line.net)
                 : line.net < 0 ? "result: " + who + " lost " + chips(-line.net)
                                : "result: " + who + " broke even");
        }
        break;
    }
}
