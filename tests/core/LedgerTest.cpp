/*
 * Follows a player's chip balance and the table's net through bets, refusals, results, rejoins and
 * figures sent by the server. Stakes leave the balance when the bet is placed, but winnings arrive
 * only when the ticket returned by result() is settled, so the order of result, settle,
 * deal_started and server_balance matters and several rows vary it. The table of rules gives each
 * row a new Book; the later tests check wide figures and one long run over two sittings.
 */
#include "core/Ledger.h"

#include <climits>
#include <functional>

#include <gtest/gtest.h>

namespace {

using Chips = Ledger::Chips;

// A ledger holding its own balance and bid card, as the global state's fields hold them.
struct Book {
    Chips balance = 0;
    std::string bid;
    // Must stay below balance and bid: members are built in declaration order, and the ledger is
    // handed both.
    Ledger ledger{balance, bid};
    // The opening 5,000 is not counted as a gain at the table: after one bet of 300 the net is
    // -300, not 4,700.
    Book() { ledger.server_balance(5000); }
};

// The won figure is the whole payout with the stake inside it: 500 staked and 950 won is a net of
// 450.
Ledger::Line line(int slot, Chips won, Chips lost) {
    return {.slot = slot, .won = won, .lost = lost};
}

TEST(Ledger, EachRuleOfTheBalance) {
    struct Case {
        const char* rule;
        std::function<void(Ledger&)> steps;
        Chips balance;
        Chips table_net;
    } cases[] = {
        {"a bet takes its stake at once", [](Ledger& l) { l.place_bet(0, 300); }, 4700, -300},
        {"a bet beyond the balance takes nothing", [](Ledger& l) { EXPECT_FALSE(l.place_bet(1, 5001)); }, 5000, 0},
        {"a refusal gives the oldest waiting stake back",
         [](Ledger& l) {
             // The first stake comes back, not the latest: 5,000 - 300 - 200 + 300 = 4,800, which
             // leaves the 200 at risk.
             l.place_bet(0, 300);
             l.place_bet(1, 200);
             EXPECT_TRUE(l.bet_refused());
         },
         4800, -200},
        {"a reported bet is no longer waiting: a refusal then gives nothing back",
         [](Ledger& l) {
             l.place_bet(0, 300);
             l.bet_reported(2, 0, 300, true);
             EXPECT_FALSE(l.bet_refused());
         },
         4700, -300},
        {"a won line credits its payout less its loss, only when settled",
         [](Ledger& l) {
             l.place_bet(0, 500);
             l.bet_reported(2, 0, 500, true);
             // The stake has already gone, so the balance reads 4,500 until settling adds 950. The
             // second settle of the same ticket must add nothing, or the row would end at 6,400.
             const auto ticket = l.result({line(2, 950, 0), line(4, 0, 100)}, 2);
             EXPECT_EQ(l.balance(), 4500);
             l.settle(ticket);
             l.settle(ticket);
         },
         5450, 450},
        {"a lost line credits nothing",
         [](Ledger& l) {
             l.place_bet(0, 500);
             l.bet_reported(2, 0, 500, true);
             // Ticket 0 means there is nothing to credit. The lost 500 left the balance with the
             // bet and must not be taken twice.
             EXPECT_EQ(l.result({line(2, 0, 500)}, 2), 0u);
         },
         4500, -500},
        {"the line of the slot the bet came from is settled after standing up",
         [](Ledger& l) {
             l.place_bet(0, 500);
             l.bet_reported(3, 0, 500, true);
             // The seat is -1 by now, so the own line can be found only through slot 3 of the
             // reported bet.
             l.settle(l.result({line(3, 1000, 0)}, -1));
         },
         5500, 500},
        {"with no bet reported (a restored deal) the seat held is the own line",
         [](Ledger& l) { l.settle(l.result({line(1, 400, 0)}, 1)); }, 5400, 400},
        {"the server's figure between a result and its credit already counts it",
         [](Ledger& l) {
             const auto ticket = l.result({line(2, 1000, 0)}, 2);
             // The 6,000 already contains the payout. If the ticket still paid out, the balance
             // would end at 7,000.
             l.server_balance(6000);
             l.settle(ticket);
         },
         6000, 0},
        {"a next result before the credit does not lose it",
         [](Ledger& l) {
             const auto first = l.result({line(2, 1000, 0)}, 2);
             l.deal_started(5);
             // The later result is settled first and the older ticket afterwards. Both pay: 5,000
             // + 200 + 1,000.
             l.settle(l.result({line(2, 200, 0)}, 2));
             l.settle(first);
         },
         6200, 1200},
        {"a rejoin's own figure replaces the balance and counts to the table",
         [](Ledger& l) {
             l.joined("R1", nullptr, 100, {});
             const Chips rejoin = 5600;
             l.joined("R1", &rejoin, 100, {});
         },
         5600, 600},
        {"another table starts its account afresh",
         [](Ledger& l) {
             l.joined("R1", nullptr, 100, {});
             l.place_bet(0, 100);
             // The stake stays spent, so the balance is 4,900, while the net for the new table
             // starts at 0.
             l.joined("R2", nullptr, 100, {});
         },
         4900, 0},
        {"a new deal forgets stakes still waiting for an answer",
         [](Ledger& l) {
             l.place_bet(0, 100);
             l.deal_started(5);
             EXPECT_FALSE(l.bet_refused());
         },
         4900, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Book b;
        c.steps(b.ledger);
        EXPECT_EQ(b.balance, c.balance);
        EXPECT_EQ(b.ledger.balance(), c.balance);
        EXPECT_EQ(b.ledger.table_net(), c.table_net);
    }
}

TEST(Ledger, FiguresBeyondThirtyTwoBitsAddUpWithoutOverflow) {
    Book b;
    EXPECT_EQ(b.ledger.server_balance(INT_MAX), Chips{INT_MAX} - 5000);
    // The return value is the change from the previous figure. Going from INT_MAX to INT_MIN is
    // -4,294,967,295, which a 32-bit type cannot hold.
    EXPECT_EQ(b.ledger.server_balance(INT_MIN), -Chips{INT_MAX} + INT_MIN);
    b.ledger.server_balance(INT_MAX);
    b.ledger.settle(b.ledger.result({line(2, INT_MAX, 0)}, 2));
    EXPECT_EQ(b.balance, 2 * Chips{INT_MAX});
    EXPECT_EQ(Ledger::Net(Chips{INT_MAX}, INT_MAX, INT_MAX), -Chips{INT_MAX});
}

TEST(Ledger, EachSeatsNetAndTheTablesAcrossSittings) {
    Book b;
    Ledger& l = b.ledger;
    l.joined("R1", nullptr, 100, {"", "Asha"});
    l.bid_card("7h");
    // Both bets belong to slot 2 and are netted against its single line: 1,900 - 2,000 = -100.
    l.place_bet(0, 1000);
    l.bet_reported(2, 0, 1000, true);
    l.place_bet(1, 1000);
    l.bet_reported(2, 1, 1000, true);
    l.bet_reported(4, 1, 500, false);
    l.card_dealt("7d", 1, true);
    EXPECT_EQ(l.winner(), 1);
    l.settle(l.result({line(2, 1900, 0), line(4, 1000, 0), line(1, 0, 300)}, 2));
    // The own line's 2,000 staked for 1,900 back; Asha's 500 for 1,000; a seat joined late loses its stake.
    ASSERT_EQ(l.lines().size(), 3u);
    EXPECT_EQ(l.lines()[0].net, -100);
    EXPECT_TRUE(l.lines()[0].own);
    EXPECT_EQ(l.lines()[1].net, 500);
    EXPECT_EQ(l.lines()[2].net, -300);
    // Stood up and sat down again: the server's figure on removal covers the second sitting only.
    // The winner stands until the next deal's first card.
    l.deal_started(5);
    EXPECT_EQ(l.winner(), 1);
    l.card_dealt("2s", 0, false);
    EXPECT_EQ(l.winner(), Ledger::kNoSide);
    l.joined("R1", nullptr, 100, {});
    // The first sitting's -100 is kept because the same table was joined again, and the server's
    // -250 is added to it.
    EXPECT_EQ(l.left_table(-250), -350);
    EXPECT_TRUE(b.bid.empty());
}

} // namespace
