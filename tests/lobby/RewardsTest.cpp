/*
 * Checks the lobby's rewards from the outside: the daily bonus, the timed reward, the gift panel
 * and the chips history. The fixture tests begin with home(), hand server messages to
 * t.socket.receive, advance simulated time with t.run or t.frames, then read widgets by path and
 * requests through sent_with. Balances are expected to change on the server's answer, not on the
 * press that asked for it. The two plain tests call static formatters with tables of inputs.
 */
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "lobby/Chips_History_Manager.h"
#include "lobby/Daily_Bonus_Manager.h"
#include "lobby/Game_Reward.h"
#include "lobby/HomeFixture.h"
#include "lobby/Reward_Timer_Manager.h"

using eng::Json;

namespace {
using Rewards = HomeFixture;

// Builds the server's "DB" answer with seven entries, so day 3 carries amount 1500 and amountShare
// 3000. The day and the zero-based index are passed separately, which lets a test send pairs that
// match no entry.
Json bonus_open(int day, int index) {
    Json data = Json::array();
    for (int d = 1; d <= 7; ++d)
        data.push_back(
            {{"_id", "day" + std::to_string(d)}, {"day", d}, {"amount", 500 * d}, {"amountShare", 1000 * d}});
    return {{"en", "DB"}, {"data", data}, {"day", day}, {"index", index}};
}

// Runs the process in a zone 5 h 30 min ahead of universal time.
struct IndiaTime {
    std::string before;
    bool had = false;
    // A POSIX TZ offset is what is added to local time to reach universal time, so the minus sign
    // puts the zone ahead. The old value is copied because the pointer from getenv may not survive
    // setenv.
    IndiaTime() {
        if (const char* tz = std::getenv("TZ")) {
            had = true;
            before = tz;
        }
        ::setenv("TZ", "IST-5:30", 1);
        tzset();
    }
    // An absent TZ is removed again rather than set to an empty string, since the two can select
    // different zones.
    ~IndiaTime() {
        if (had)
            ::setenv("TZ", before.c_str(), 1);
        else
            ::unsetenv("TZ");
        tzset();
    }
};
} // namespace

TEST_F(Rewards, TheDailyBonusOpensOnArrivalForTheCurrentDayAndCollectsThroughTheServer) {
    home();
    auto db = t.socket.sent_with("DB");
    ASSERT_EQ(db.size(), 1u);
    EXPECT_EQ(db[0].dump(), R"({"en":"DB","data":{"user_id":"u1"}})");
    EXPECT_EQ(at("Daily_Bonus_Manager").scale.x, 0) << "rests closed";

    // Day 3 with index 2 picks the third entry, 500 * 3 = 1500. Only the main label groups the
    // digits.
    t.socket.receive(bonus_open(3, 2));
    t.run(0.5);
    EXPECT_EQ(text("Daily_Bonus_Manager/Day"), "Day : <color=yellow>3</color>");
    EXPECT_EQ(text("Daily_Bonus_Manager/Bonus_Under"), "<color=yellow>1,500</color> Chips");
    EXPECT_EQ(text("Daily_Bonus_Manager/Bonus_Side"), "Bonus : <color=yellow>1500</color>");
    EXPECT_EQ(at("Daily_Bonus_Manager/Bonus_IMG").get<eng::Image>()->sprite, "bonus_day3");
    EXPECT_EQ(at("Daily_Bonus_Manager").scale.x, 1);

    t.press("Daily_Bonus_Manager/Collect");
    t.run(0.5);
    EXPECT_EQ(at("Daily_Bonus_Manager").scale.x, 0);
    auto dbc = t.socket.sent_with("DBC");
    ASSERT_EQ(dbc.size(), 1u);
    EXPECT_EQ(dbc[0].dump(), R"({"en":"DBC","data":{"user_id":"u1","is_share":0}})");
    // The answer carries the whole new balance, not an increment, and the profile label shows that
    // figure.
    t.socket.receive(Json{{"en", "DBC"}, {"chips", 6500}});
    t.frames(2);
    EXPECT_EQ(text("Profile_Chips"), "6,500");
}

TEST_F(Rewards, TheDailyBonusStaysClosedWhenCollectedOrUnshowableAndShareSendsNothing) {
    home();
    Json collected = bonus_open(3, 2);
    collected["Message"] = "collected";
    // Three answers that must not open the panel: one carrying "Message", one whose index 7 lies
    // past the last entry 6, and one whose index is negative.
    for (const Json& answer : {collected, bonus_open(9, 7), bonus_open(1, -1)}) {
        t.socket.receive(answer);
        t.run(0.5);
        EXPECT_EQ(at("Daily_Bonus_Manager").scale.x, 0) << answer.dump();
    }
    t.socket.receive(bonus_open(1, 0));
    t.run(0.5);
    t.press("Daily_Bonus_Manager/Share");
    t.run(0.5);
    EXPECT_EQ(at("Daily_Bonus_Manager").scale.x, 0);
    EXPECT_TRUE(t.socket.sent_with("DBC").empty());
}

TEST(Game_RewardCountdown, ReadsMinutesAndSecondsWithLeadingZeros) {
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{5, 7}, "05 : 07"},  {{12, 30}, "12 : 30"}, {{0, 0}, "00 : 00"},
        {{10, 5}, "10 : 05"}, {{1, 19}, "01 : 19"},  {{0, 10}, "00 : 10"},
    };
    for (const auto& [ms, expected] : cases)
        EXPECT_EQ(Game_Reward::Countdown(ms.first, ms.second), expected);
}

TEST_F(Rewards, TheTimedRewardIsReadyAfterNineSecondsAndItsChipsComeFromTheServer) {
    home();
    ASSERT_FALSE(at("Game_Reward").get<eng::Button>()->interactable);
    // The two runs bracket the nine seconds: still locked at 8.5 s, ready by 9.2 s.
    t.run(8.5);
    EXPECT_FALSE(at("Game_Reward").get<eng::Button>()->interactable);
    t.run(0.7);
    ASSERT_TRUE(at("Game_Reward").get<eng::Button>()->interactable);
    EXPECT_EQ(at("Game_Reward").get<eng::Image>()->sprite, "reward_ready");

    t.press("Game_Reward");
    auto urc = t.socket.sent_with("URC");
    ASSERT_EQ(urc.size(), 1u);
    EXPECT_EQ(urc[0].dump(), R"({"en":"URC","data":{"user_id":"u1","rc":100}})");
    EXPECT_EQ(toast(), "reward collected 100 chips.");
    t.frames(1);
    // Collecting starts a 20 s wait; one frame later 19 whole seconds remain.
    EXPECT_EQ(text("Game_Reward/Timeer_Txt"), "00 : 19");
    EXPECT_EQ(config().Chips, 5000) << "nothing added before the server says so";
    t.socket.receive(Json{{"en", "URC"}, {"chips", 5100}});
    EXPECT_EQ(config().Chips, 5100);

    // Third collection: 80 s for 800 chips.
    auto& reward = *Game_Reward::Inst;
    // Collecting doubles the wait and the chips set here: 40 s and 400 become 80 s and 800, and a
    // frame later 79 s reads as "01 : 19".
    reward.Set_Value(40, 400);
    reward.On_Clk_Collect();
    t.frames(1);
    EXPECT_EQ(text("Game_Reward/Timeer_Txt"), "01 : 19");
    EXPECT_EQ(reward.Total_Chips, 800);

    // A credit the server refuses (its hourly cap) says why, instead of leaving "reward collected" standing.
    t.socket.receive(
        Json{{"en", "URC"}, {"Message", "No more reward chips this hour. Come back later."}, {"chips", 5100}});
    EXPECT_EQ(config().Chips, 5100);
    EXPECT_EQ(toast(), "No more reward chips this hour. Come back later.");
}

TEST_F(Rewards, TheGiftPanelOpensOnlyForOneHundredTwenty) {
    home();
    auto& gifts = *Reward_Timer_Manager::Inst;
    // One short of the value that opens the panel, so an off-by-one in the comparison shows up
    // here.
    gifts.GetReward(119);
    EXPECT_FALSE(shown("GiftPannel"));
    gifts.GetReward(120);
    EXPECT_TRUE(shown("GiftPannel"));
    t.press("GiftPannel/Claim");
    EXPECT_FALSE(shown("GiftPannel"));
}

TEST(Chips_History_Date, AStampIsShownInTheLocalZone) {
    IndiaTime india;
    struct Case {
        const char* stamp;
        const char* shows; // "" when it is not a date
    };
    // The stamp's offset is taken off first and 5:30 added after: 04:30 at -0100 is 05:30
    // universal time, hence 11:00. A stamp with no offset, with month 13 or with an offset of 25
    // hours gives no date at all.
    const Case cases[] = {
        {"2026-12-23T10:00:00.000+00:00", "15:30:00"},
        {"2026-12-23T10:00:00Z", "15:30:00"},
        {"2026-12-23T15:30:00+05:30", "15:30:00"},
        {"2026-12-23T04:30:00-0100", "11:00:00"},
        {"2026-12-23T22:00:00.5+00:00", "03:30:00"},
        {"yesterday", ""},
        {"2026-12-23T10:00:00", ""},
        {"2026-13-23T10:00:00Z", ""},
        {"2026-12-23T10:00:00+25:00", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto local = Chips_History_Manager::local_date(c.stamp);
        if (*c.shows == 0) {
            EXPECT_FALSE(local) << c.stamp;
            continue;
        }
        ASSERT_TRUE(local) << c.stamp;
        EXPECT_NE(local->find(c.shows), std::string::npos) << c.stamp << " -> " << *local;
    }
    // 22:00 plus 5:30 passes midnight, so the date moves on too; it reads month, day, two-digit
    // year.
    EXPECT_NE(Chips_History_Manager::local_date("2026-12-23T22:00:00Z")->find("12/24/26"), std::string::npos)
        << "the next day there";
}

TEST_F(Rewards, TheHistoryListsTheRecordsColouredByKindAndHidesTheLoader) {
    IndiaTime india;
    home();
    t.press("Menu_Open");
    t.run(0.6);
    t.press("History_Open");
    EXPECT_TRUE(shown("Menu_UI/Loader"));
    EXPECT_TRUE(shown("Chips_History_Manager/Screen"));
    ASSERT_EQ(t.socket.sent_with("CH").size(), 1u);
    EXPECT_EQ(t.socket.sent_with("CH")[0].dump(), R"({"en":"CH","data":{"user_id":"u1"}})");
    t.socket.receive(Json::parse(R"({"en":"CH","data":[
        {"createdOn":"2026-12-23T10:00:00.000+00:00","msg":"Daily bonus","chips":500,"type":"Credit"},
        {"createdOn":"not a date","msg":"Bet","chips":"100","type":"Debit"},
        {"createdOn":"2026-12-23T10:00:00Z","msg":"Won","chips":90,"type":"credit"},
        {"createdOn":"2026-12-23T10:00:00Z","msg":"Odd","chips":1,"type":"CREDIT"}]})"));
    EXPECT_FALSE(shown("Menu_UI/Loader"));
    const eng::Color green{0, 1, 0, 1}, red{1, 0, 0, 1};
    auto colour = [&](int row, const char* label) {
        return at("Parent_/Chips_History_Row_" + std::to_string(row) + "/" + label).get<eng::Text>()->color;
    };
    EXPECT_NE(text("Parent_/Chips_History_Row_1/Date").find("15:30"), std::string::npos);
    EXPECT_EQ(text("Parent_/Chips_History_Row_1/Action"), "Daily bonus");
    EXPECT_EQ(text("Parent_/Chips_History_Row_1/Chips"), "500");
    EXPECT_EQ(text("Parent_/Chips_History_Row_2/Date"), "not a date") << "shown as it came";
    // "Credit" and "credit" are green, while "CREDIT" is red like "Debit", so the match does not
    // ignore case altogether.
    const std::pair<int, eng::Color> kinds[] = {{1, green}, {2, red}, {3, green}, {4, red}};
    for (const auto& [row, c] : kinds)
        for (const char* label : {"Chips", "Type"}) {
            const eng::Color got = colour(row, label);
            EXPECT_TRUE(got.r == c.r && got.g == c.g && got.b == c.b && got.a == c.a) << row << " " << label;
        }
    // An empty list must clear the four earlier rows, not just add none. The frame after it gives
    // the removal time to take effect before the children are counted.
    t.socket.receive(Json::parse(R"({"en":"CH","data":[]})"));
    t.frames(1);
    EXPECT_TRUE(at("Parent_").children().empty());
    t.press("History_Close");
    EXPECT_FALSE(shown("Chips_History_Manager/Screen"));
}
