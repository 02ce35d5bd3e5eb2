#include "TableFixture.h"
#include "core/SoundManager.h"
#include "net/SocketEventReceiver.h"

using eng::Json;

namespace {
struct Deal : TableFixture {
    void SetUp() override {
        TableFixture::SetUp();
        Join(JoinAnswer(Ring(0, {1, 2})));
    }
    Game_Controller& table() { return *Game_Controller::Inst; }
    std::vector<eng::Object*> Cards(eng::Object* row) {
        std::vector<eng::Object*> out;
        for (auto& c : row->children())
            if (!c->destroy_pending())
                out.push_back(c.get());
        return out;
    }
    void Deal_Card(const std::string& card, int side) { Receive("TC", {{"card", card}, {"type", side}}); }
};
} // namespace

TEST_F(Deal, TheCountdownShowsEverySecondDownToZero) {
    Receive("GST", {{"time", 5000}});
    eng::Object& banner = Object("Game_Controller/Countdown");
    std::vector<std::string> seen;
    for (int i = 0; i < 7 * 60; ++i) {
        const std::string now = Text("Game_Controller/Countdown/Timer_Txt");
        if (banner.active() && (seen.empty() || seen.back() != now))
            seen.push_back(now);
        t.frames(1);
    }
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.front(), "Game will start in 5 Sec");
    EXPECT_EQ(seen.back(), "Game will start in 0 Sec");
    EXPECT_FALSE(banner.active());

    Receive("GST", {{"time", "999"}});
    EXPECT_EQ(Text("Game_Controller/Countdown/Timer_Txt"), "Game will start in 0 Sec");
    EXPECT_TRUE(banner.active());
    for (auto& p : config().Currently_Playing)
        EXPECT_TRUE(p.Is_Active);
}

TEST_F(Deal, TheBidCardHidesTheBannerAndFliesInHighlighted) {
    Receive("GST", {{"time", 5000}});
    Receive("BIDCARD", {{"card", "10s"}});
    EXPECT_EQ(config().Bid_Card, "10s");
    EXPECT_FALSE(Object("Game_Controller/Countdown").active());
    auto* image = table().Main_Card->get<eng::Image>();
    EXPECT_EQ(image->sprite, "10s_hl");
    EXPECT_TRUE(image->enabled);
    EXPECT_EQ(t.audio.last_clip, 4);
    t.run(1.1);
    EXPECT_EQ(table().Main_Card->position, (eng::Vec3{-295, 99, 0}));
    EXPECT_EQ(table().Main_Card->scale, (eng::Vec3{1, 1, 1}));

    // The next deal's reset empties the bid card and the rows.
    Deal_Card("3d", 0);
    t.run(0.6);
    Receive("GST", {{"time", 1000}});
    t.frames(1);
    EXPECT_FALSE(image->enabled);
    EXPECT_TRUE(image->sprite.empty());
    EXPECT_TRUE(Cards(table().Andar).empty());
}

TEST_F(Deal, CardsLandInTheirRowAndTheRowSlidesFromTheSixthCard) {
    Receive("BIDCARD", {{"card", "Kh"}});
    const auto& places = table().Positions_Cards;
    for (int n = 0; n < 7; ++n) {
        Deal_Card(std::to_string(2 + n) + "c", 0);
        t.frames(1);
        EXPECT_EQ(t.audio.last_clip, 2);
        t.run(0.55);
        EXPECT_EQ(table().For_card_anim->position.x, places[static_cast<size_t>(std::min(n, 5))]) << n;
        EXPECT_FLOAT_EQ(table().For_card_anim->position.y, Game_Controller::kAndarY);
    }
    t.run(2.5); // the slides run at 55 units a second
    EXPECT_EQ(table().Andar_Cards_Counter, 7);
    EXPECT_EQ(table().Rotate_Counter_A, 2);
    EXPECT_FLOAT_EQ(table().Andar->position.x, -110);
    auto cards = Cards(table().Andar);
    ASSERT_EQ(cards.size(), 7u);
    EXPECT_EQ(cards[0]->get<eng::Image>()->sprite, "2c");
    EXPECT_EQ(cards[1]->position.x - cards[0]->position.x, Game_Controller::kCardPitch);
    EXPECT_FALSE(table().For_card_anim->active());
    EXPECT_TRUE(Cards(table().Bahar).empty());

    // The reset puts the rows back at rest for the next deal's shifts.
    Receive("GST", {{"time", 1000}});
    EXPECT_EQ(table().Andar->position.x, 0);
    EXPECT_EQ(table().Rotate_Counter_A, 0);
}

TEST_F(Deal, TheCardOfTheBidRankIsTheWinningCardInItsHighlightedFace) {
    Receive("BIDCARD", {{"card", "10s"}});
    Deal_Card("10d", 1);
    EXPECT_EQ(t.audio.last_clip, 10);
    t.run(0.6);
    auto cards = Cards(table().Bahar);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->get<eng::Image>()->sprite, "10d_hl");

    // A winning card to neither side does nothing; an ordinary one plays its sound and throws nothing.
    Deal_Card("10h", 2);
    t.run(0.6);
    Deal_Card("4h", 5);
    EXPECT_EQ(t.audio.last_clip, 2);
    Deal_Card("4x", 0);
    t.run(0.6);
    EXPECT_EQ(Cards(table().Andar).size() + Cards(table().Bahar).size(), 1u);
    EXPECT_EQ(table().Andar_Cards_Counter + table().Bahar_Cards_Counter, 1);
}

TEST_F(Deal, ACardBeforeAnyBidCardIsIgnored) {
    config().Bid_Card.clear();
    Deal_Card("5h", 0);
    t.run(0.6);
    EXPECT_TRUE(Cards(table().Andar).empty());
}

TEST_F(Deal, AJoinIntoARunningDealRebuildsTheCardsAndCountsFromThem) {
    Join(JoinAnswer(Ring(0, {1}), 100, true, "Qd", {"2s", "3s", "4s", "5s", "6s", "7s", "8s"}, {"9h"}));
    EXPECT_EQ(table().Main_Card->get<eng::Image>()->sprite, "Qd_hl");
    EXPECT_EQ(table().Main_Card->position, (eng::Vec3{-295, 99, 0}));
    EXPECT_EQ(Cards(table().Andar).size(), 7u);
    EXPECT_EQ(Cards(table().Bahar).size(), 1u);
    EXPECT_EQ(table().Andar_Cards_Counter, 7);
    EXPECT_EQ(table().Rotate_Counter_A, 0);
    EXPECT_EQ(table().Andar->position.x, 0);

    Deal_Card("9c", 0);
    t.run(2.0);
    EXPECT_EQ(table().For_card_anim->position.x, table().Positions_Cards[5]);
    EXPECT_FLOAT_EQ(table().Andar->position.x, -55);
    EXPECT_EQ(table().Andar_Cards_Counter, 8);

    // With the flag set but no cards, only the bid card shows.
    Join(JoinAnswer(Ring(0, {1}), 100, true, "Ac", {}, {}));
    EXPECT_EQ(table().Main_Card->get<eng::Image>()->sprite, "Ac_hl");
    EXPECT_TRUE(Cards(table().Andar).empty() && Cards(table().Bahar).empty());
}

TEST_F(Deal, ABettingWindowOpensThePanelAlertsAndRunsTheRings) {
    t.app.vibrations = 0;
    Receive("FBST", {{"time", 4000}});
    EXPECT_TRUE(Bet_Handler::Inst->isFooterIsShowing);
    EXPECT_EQ(t.audio.last_clip, 3);
    EXPECT_EQ(t.app.vibrations, 1);
    EXPECT_EQ(t.notifier.posted, 0);
    t.frames(1);
    Time_Manager* own = Timer(0);
    EXPECT_TRUE(own->Timer_IMG->object().active());
    EXPECT_EQ(own->Timer_IMG->sprite, "ring_green");
    EXPECT_TRUE(Timer(1)->Timer_IMG->object().active());
    EXPECT_FALSE(Timer(3)->Timer_IMG->object().active()); // nobody sits there

    t.run(2.05);
    EXPECT_EQ(own->Timer_IMG->sprite, "ring_yellow");
    t.run(1.0);
    EXPECT_EQ(own->Timer_IMG->sprite, "ring_red");
    t.run(1.0);
    EXPECT_TRUE(own->paused);
    EXPECT_FALSE(own->Timer_IMG->object().active());
    EXPECT_FALSE(Bet_Handler::Inst->isFooterIsShowing); // the own ring running out closes the panel
    t.run(1.0);
    EXPECT_FLOAT_EQ(Bet_Handler::Inst->object().position.y, Bet_Handler::kClosedY);
}

TEST_F(Deal, AZeroOrNegativeWindowEndsInItsFirstFrame) {
    for (int ms : {0, 999, -5000}) {
        SCOPED_TRACE(ms);
        Receive("SBST", {{"time", ms}});
        EXPECT_TRUE(Bet_Handler::Inst->isFooterIsShowing);
        t.frames(2);
        EXPECT_TRUE(Timer(0)->paused);
        EXPECT_TRUE(Timer(1)->paused);
        EXPECT_EQ(Timer(0)->Timer_IMG->sprite, "ring_red");
        EXPECT_FALSE(Bet_Handler::Inst->isFooterIsShowing);
    }
}

TEST_F(Deal, AWatcherOrALateSeatGetsNoPanelAndNoRing) {
    Receive("NU", {{"uid", "KT5"},
                   {"playerInfo", {{"un", "Late"}, {"chips", 1}, {"pp", "/p.png"}}},
                   {"active", false},
                   {"slot", 3}});
    config().is_Playing = false;
    Receive("FBST", {{"time", 3000}});
    EXPECT_FALSE(Bet_Handler::Inst->isFooterIsShowing);
    EXPECT_NE(t.audio.last_clip, 3);
    t.frames(1);
    EXPECT_TRUE(Timer(0)->Timer_IMG->object().active()); // the own seat still takes part in the deal
    EXPECT_FALSE(Timer(3)->Timer_IMG->object().active());

    // The next deal's reset marks every occupied seat as taking part.
    Receive("GST", {{"time", 1000}});
    Receive("FBST", {{"time", 3000}});
    t.frames(1);
    EXPECT_TRUE(Timer(3)->Timer_IMG->object().active());
}

TEST_F(Deal, AWindowInTheBackgroundPostsOneNotification) {
    t.world->notify_focus(false);
    ASSERT_TRUE(SocketEventReceiver::Inst->isPaused);
    t.settings.set_int("Vibration", 0);
    SoundManager::Inst->is_Vibration = false;
    t.app.vibrations = 0;
    Receive("FBST", {{"time", 3000}});
    EXPECT_EQ(t.notifier.posted, 1);
    EXPECT_EQ(t.app.vibrations, 0);
    t.world->notify_focus(true);
    Receive("SBST", {{"time", 3000}});
    EXPECT_EQ(t.notifier.posted, 1);
}

TEST_F(Deal, TheResultMarksTheWinnersAndSettlesTheOwnBalanceLater) {
    config().Chips = 1000;
    Receive("WIN", {{"winnerInfo", Json::array({{{"slot", 0}, {"winAmount", 500}, {"lostAmount", 200}},
                                                {{"slot", "1"}, {"winAmount", 0}, {"lostAmount", 300}},
                                                {{"slot", 2}, {"winAmount", 90}, {"lostAmount", 0}}})}});
    t.run(1.4);
    EXPECT_EQ(config().Chips, 1000);
    EXPECT_FALSE(Timer(0)->Win->active());
    t.run(0.2);
    EXPECT_EQ(config().Chips, 1300);
    EXPECT_TRUE(Timer(0)->Win->active());
    EXPECT_FALSE(Timer(1)->Win->active());
    EXPECT_TRUE(Timer(2)->Win->active());

    Receive("GST", {{"time", 1000}});
    EXPECT_FALSE(Timer(0)->Win->active());
    EXPECT_TRUE(Player_Manager::Inst->After_Win.empty());

    // An empty result shows nothing and changes nothing.
    Receive("WIN", {{"winnerInfo", Json::array()}});
    t.run(2);
    EXPECT_EQ(config().Chips, 1300);
}

TEST_F(Deal, ANewDealWithinTheResultsDelayStillSettlesTheBalance) {
    config().Chips = 1000;
    Receive("WIN", {{"winnerInfo", Json::array({{{"slot", 0}, {"winAmount", 400}, {"lostAmount", 0}}})}});
    t.run(0.5);
    Receive("GST", {{"time", 800}});
    t.run(1.2);
    EXPECT_EQ(config().Chips, 1400);
    EXPECT_TRUE(Timer(0)->Win->active()); // until the following deal's reset
}
