#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The table's facts as the server's answers tell them, and the one writer of the balance. The answer handlers
// write it; the seats, the result, the labels and the narration read it, so that nothing re-derives a fact from a
// widget or reads a message a second time. Amounts are 64-bit: a sum or a difference of two 32-bit figures fits.
class Ledger {
public:
    using Chips = std::int64_t;
    static constexpr int kNoSide = -1; // sides are 0 (Andar) and 1 (Bahar), as on the wire

    // One seat's line of a deal's result.
    struct Line {
        int slot = -1;
        Chips won = 0;    // paid back ("winAmount")
        Chips lost = 0;   // "lostAmount"
        Chips staked = 0; // the seat's reported bets of the deal
        Chips net = 0;    // what the deal did to that seat's balance
        bool own = false; // the player's line: the slot the player's bet came from
    };

    // What happened at the table, in order, for a reader that tells it.
    struct Fact {
        enum class Kind {
            Joined,
            Join_Refused,
            Sat_Down,
            Left,
            Stood_Up,
            Deal_Started,
            Bid_Card,
            Window,
            Card,
            Bet,
            Result
        };
        Kind kind = Kind::Joined;
        std::uint64_t seq = 0;
        int slot = -1;        // Sat_Down, Left, Stood_Up, Bet
        int side = kNoSide;   // Card, Bet
        Chips amount = 0;     // Joined: the boot value; Bet: the stake; Deal_Started, Window: seconds
        int window = 0;       // Window: 1 or 2
        bool own = false;     // Left, Stood_Up, Bet: the player's own
        bool winning = false; // Card: of the bid card's rank
        std::string text;     // Card, Bid_Card: the code; Sat_Down, Left, Stood_Up: the name; Join_Refused: why
        std::vector<std::string> names; // Joined: who sits there ("" for the player)
        std::vector<Line> lines;        // Result
    };
    static constexpr size_t kKeptFacts = 512;

    // The balance and the bid card live in the global state's fields of those names; only this writes them.
    Ledger(Chips& balance, std::string& bid_card);

    Chips balance() const { return balance_; }

    // The server's own figure (sign-in, balance answers): it counts every deal the server settled, so a
    // settlement still waiting to reach the balance is dropped. Returns what the figure changed.
    Chips server_balance(Chips chips);
    // A join answer. Another room than the last starts that table's account afresh; `own_chips`, when the
    // answer is to a rejoin, is the server's figure, and what it changed counts to the table.
    void joined(const std::string& room, const Chips* own_chips, Chips boot, std::vector<std::string> names);
    void join_refused(const std::string& why);
    // What the player's stay at the table did to the balance: earlier sittings as this counted them, and the last
    // one as the server reports it on removal.
    Chips left_table(Chips server_figure_of_last_sitting);
    // The table's state is gone (the bid card, the deal); its account is kept for left_table().
    void table_cleared();
    void seat_changed(Fact::Kind kind, int slot, const std::string& name, bool own);

    // The player's bet: false, and nothing taken, when the balance is short of it.
    bool place_bet(int side, Chips amount);
    // The server refused the oldest bet not yet reported: its stake comes back. False when none waits.
    bool bet_refused();
    // A bet at the table as the server reports it.
    void bet_reported(int slot, int side, Chips amount, bool own);
    // A seat's stakes of the running deal as a join answer restores them.
    void bets_restored(int slot, Chips amount);

    void deal_started(int seconds);
    void window_opened(int window, int seconds);
    void bid_card(const std::string& code);
    // A dealt card; one of the bid card's rank (`winning`) decides the deal for `side`.
    void card_dealt(const std::string& code, int side, bool winning);
    const std::string& bid_card() const { return bid_card_; }
    // A deal's result. `own_slot` is the seat the player sits at when no bet of the player's was reported
    // (a rejoin restored the deal). The own line's credit waits for settle(); the returned ticket names it
    // (0: nothing to credit).
    std::uint64_t result(std::vector<Line> lines, int own_slot);
    // The credit of a result reaches the balance, once, unless a server figure came since.
    void settle(std::uint64_t ticket);

    // The running deal.
    Chips own_stake(int side) const;
    Chips own_stakes() const { return own_stake(0) + own_stake(1); }
    Chips bets_of(int slot) const;
    int bet_slot() const { return bet_slot_; }
    // The side that won the last deal, until the next deal's first card.
    int winner() const { return winner_; }
    // The last result's lines, and how many results there were (a reader sees a new one by the count).
    const std::vector<Line>& lines() const { return lines_; }
    std::uint64_t results() const { return results_; }
    // Which table the facts are of: counts up with every other room joined.
    std::uint64_t table() const { return table_; }
    Chips table_net() const { return table_net_; }

    // The facts after `seq` (0: all kept); the last one's seq is `last_fact()`.
    const std::deque<Fact>& facts() const { return facts_; }
    std::uint64_t last_fact() const { return seq_; }

    // A whole deal's net for a line: the stakes left the balance when betting, and a winning line pays back its
    // payout less its loss. A stake not seen here (a deal joined late) is the losing line's loss.
    static Chips Net(Chips stakes, Chips won, Chips lost);

private:
    void set_balance(Chips chips);
    void new_deal();
    Fact& note(Fact::Kind kind);

    Chips& balance_;
    std::string& bid_card_;
    std::deque<Chips> waiting_;               // own stakes sent and not yet reported or refused, oldest first
    Chips own_[2] = {0, 0};                   // own reported stakes of the deal, by side
    std::vector<std::pair<int, Chips>> bets_; // reported stakes of the deal, by slot
    int bet_slot_ = -1;
    int winner_ = kNoSide;
    std::vector<Line> lines_;
    std::uint64_t results_ = 0;
    std::uint64_t ticket_ = 0; // the last result's, while its credit waits
    Chips credit_ = 0;
    std::uint64_t tickets_ = 0;
    std::string room_;
    std::uint64_t table_ = 0;
    Chips table_net_ = 0;
    Chips before_sitting_ = 0; // table_net_ when the last sitting began
    std::deque<Fact> facts_;
    std::uint64_t seq_ = 0;
};
