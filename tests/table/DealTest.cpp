/*
 * Drives a table through whole deals with the messages a server would send: GST resets the table
 * and starts the countdown, BIDCARD shows the card to match, TC deals to a row, FBST and SBST open
 * betting windows, and WIN settles. Time moves only when a test runs the world, so each check sits
 * at a chosen moment of an animation or a delay. Much of the code guards the card rows, where a
 * row shifts left as cards are added and the newest card must end in the last visible place,
 * whether the cards were dealt one by one or rebuilt by a join. The global config and the table's
 * counters are shared state that the tests both set and read.
 */
#include "TableFixture.h"
#include "core/SoundManager.h"
#include "net/SocketEventReceiver.h"
#include "table/Anim_Maker.h"

using eng::Json;

namespace {
struct Deal : TableFixture {
    void SetUp() override {
        TableFixture::SetUp();
        Join(JoinAnswer(Ring(0, {1, 2})));
    }
    Game_Controller& table() { return *Game_Controller::Inst; }
    // The cards of a row in child order, oldest first. Children already marked for destruction can
    // still be in the list, so they are skipped; counting them would make a trimmed or reset row
    // look too full.
    std::vector<eng::Object*> Cards(eng::Object* row) {
        std::vector<eng::Object*> out;
        for (auto& c : row->children())
            if (!c->destroy_pending())
                out.push_back(c.get());
        return out;
    }
    // Side 0 is the Andar row and 1 the Bahar row. Other values are passed through as they are,
    // which the tests use to send cards that belong to neither.
    void Deal_Card(const std::string& card, int side) { Receive("TC", {{"card", card}, {"type", side}}); }
};
} // namespace

TEST_F(Deal, TheCountdownShowsEverySecondDownToZero) {
    Receive("GST", {{"time", 5000}});
    eng::Object& banner = Object("Game_Controller/Countdown");
    // A text is recorded only when it differs from the last one, so 5000 ms gives one entry per
    // second shown: 5, 4, 3, 2, 1 and 0, which makes six.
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

    // The time may come as a string, and it is cut to whole seconds: 999 ms is 0 seconds, yet the
    // banner still opens to show the zero.
    Receive("GST", {{"time", "999"}});
    EXPECT_EQ(Text("Game_Controller/Countdown/Timer_Txt"), "Game will start in 0 Sec");
    EXPECT_TRUE(banner.active());
    for (auto& p : config().Currently_Playing)
        EXPECT_TRUE(p.Is_Active);
}

TEST_F(Deal, ANewCountdownTakesOverFromOneStillRunning) {
    Receive("GST", {{"time", 5000}});
    t.run(2.2);
    // The number of running routines with one countdown going. If the second GST left the first
    // countdown alive, the count would be higher afterwards and two routines would write to the
    // same text.
    const size_t one = t.world->routine_count();
    Receive("GST", {{"time", 4000}});
    EXPECT_EQ(Text("Game_Controller/Countdown/Timer_Txt"), "Game will start in 4 Sec");
    t.run(1.05);
    EXPECT_EQ(t.world->routine_count(), one) << "the first countdown has ended";
    EXPECT_EQ(Text("Game_Controller/Countdown/Timer_Txt"), "Game will start in 3 Sec");
    t.run(2.0); // when the first would have ended
    EXPECT_TRUE(Object("Game_Controller/Countdown").active());
    EXPECT_EQ(Text("Game_Controller/Countdown/Timer_Txt"), "Game will start in 1 Sec");
    // The new countdown is now a little over 5 seconds old. It showed 4, 3, 2 and 1 for a second
    // each, then 0 for one more, so a 4-second countdown closes after the fifth second.
    t.run(2.0);
    EXPECT_FALSE(Object("Game_Controller/Countdown").active());
}

TEST_F(Deal, TheBidCardHidesTheBannerAndFliesInHighlighted) {
    Receive("GST", {{"time", 5000}});
    Receive("BIDCARD", {{"card", "10s"}});
    EXPECT_EQ(config().Bid_Card, "10s");
    // No frame has run since the message, so the banner has to be hidden by the handler itself and
    // not by the countdown's next step.
    EXPECT_FALSE(Object("Game_Controller/Countdown").active());
    auto* image = table().Main_Card->get<eng::Image>();
    EXPECT_EQ(image->sprite, "10s_hl");
    EXPECT_TRUE(image->enabled);
    EXPECT_EQ(t.audio.last_clip, 4);
    // Long enough for the flight to end; the card must then lie exactly at its resting place in
    // full size.
    t.run(1.1);
    EXPECT_EQ(table().Main_Card->position, (eng::Vec3{-295, 99, 0}));
    EXPECT_EQ(table().Main_Card->scale, (eng::Vec3{1, 1, 1}));

    // The next deal's reset empties the bid card and the rows.
    Deal_Card("3d", 0);
    // Lets the 3d land first, so that the reset has a card to remove from the row.
    t.run(0.6);
    Receive("GST", {{"time", 1000}});
    t.frames(1);
    EXPECT_FALSE(image->enabled);
    EXPECT_TRUE(image->sprite.empty());
    EXPECT_TRUE(Cards(table().Andar).empty());
}

TEST_F(Deal, EveryCardIsWhollyInsideTheLaneOrWhollyOutsideFromTheMomentItLands) {
    Receive("GST", {{"time", 1000}});
    Receive("BIDCARD", {{"card", "Kh"}});
    const eng::Object& lane = *table().Andar->parent();
    // There is no king among these, so none of them matches the Kh bid card and the deal goes on.
    const char* const ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (const char* rank : ranks) {
        Deal_Card(std::string(rank) + "c", 0);
        t.run(0.5 + 2 * TestWorld::kStep); // the card has just landed
        const auto cards = Cards(table().Andar);
        ASSERT_FALSE(cards.empty());
        for (const eng::Object* card : cards) {
            SCOPED_TRACE(std::string(rank) + " dealt, " + card->get<eng::Image>()->sprite);
            // A card's position is relative to its row, and the row itself moves inside the lane.
            // Both are added to get the card's centre in the lane, and half the width is taken off
            // for the left edge.
            const float left = card->position.x + table().Andar->position.x - card->size.x / 2;
            const float right = left + card->size.x;
            // The lane is centred on 0, so its edges lie at plus and minus half its width. A card
            // may have left it only on the left side; one that straddles an edge is neither inside
            // nor outside and fails.
            const bool inside = left >= -lane.size.x / 2 && right <= lane.size.x / 2;
            const bool outside = right <= -lane.size.x / 2;
            EXPECT_TRUE(inside || outside) << left << ".." << right << " in a lane of " << lane.size.x;
            if (card == cards.back()) {
                EXPECT_TRUE(inside) << "the newest card shows whole";
            }
        }
    }
}

TEST_F(Deal, TheNewestCardRestsInTheLastPlaceOfItsRowDealtOrRebuilt) {
    const std::vector<float> places = table().Positions_Cards; // a join builds the table anew
    const char* const ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "A"};
    // Five cards leave the last place free, six fill the row, seven force the first shift, and
    // twelve shift it six times.
    for (int count : {5, 6, 7, 12}) {
        for (bool rebuilt : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (rebuilt ? " cards rebuilt" : " cards dealt"));
            std::vector<std::string> codes;
            for (int i = 0; i < count; ++i)
                codes.push_back(std::string(ranks[i]) + "c");
            if (rebuilt) {
                // The join carries the same cards as a deal already running. All the checks below
                // are shared, so a rebuilt row must end in the same state as a dealt one.
                Join(JoinAnswer(Ring(0, {1}), 100, true, "Kh", codes, {}));
            } else {
                Receive("GST", {{"time", 1000}});
                Receive("BIDCARD", {{"card", "Kh"}});
                for (auto& code : codes) {
                    Deal_Card(code, 0);
                    t.run(0.55);
                    // The flying card aims at the place of its index until the row is full. The
                    // address difference is that index: the fifth card has index 4 and goes to
                    // place 4, while the seventh has index 6 and is held to place 5.
                    EXPECT_EQ(table().For_card_anim->position.x, places[std::min<size_t>(&code - &codes[0], 5)]);
                    EXPECT_FLOAT_EQ(table().For_card_anim->position.y, Game_Controller::kAndarY);
                }
                // The row may still be sliding after the last landing, and its position is only
                // compared once it has come to rest.
                t.run(4.0);
            }
            eng::Object& row = *table().Andar;
            // Each card beyond the sixth shifts the row by one place. With 12 cards k is 6 and the
            // row rests at -55 * 6 = -330.
            const int k = std::max(0, count - 6);
            EXPECT_EQ(table().Andar_Cards_Counter, count);
            EXPECT_EQ(table().Rotate_Counter_A, k);
            EXPECT_FLOAT_EQ(row.position.x, -55.0f * static_cast<float>(k));
            auto cards = Cards(&row);
            ASSERT_FALSE(cards.empty());
            EXPECT_LE(cards.size(), places.size() + 1) << "a row keeps only what it can show";
            EXPECT_EQ(cards.back()->get<eng::Image>()->sprite, codes.back());
            // The newest card's own position grows with the count while the row moves left by as
            // much, so the sum stays at the last place.
            EXPECT_FLOAT_EQ(cards.back()->position.x + row.position.x, places[std::min(count - 1, 5)]);

            // One more card: it rests in the last place too, and the older ones slide out to the left.
            Deal_Card("2d", 0);
            t.run(2.5);
            cards = Cards(&row);
            EXPECT_EQ(cards.back()->get<eng::Image>()->sprite, "2d");
            EXPECT_FLOAT_EQ(cards.back()->position.x + row.position.x, places[std::min(count, 5)]);
            // Neighbours stay one pitch apart, which shows that removing old cards at the left has
            // not moved the ones that remain.
            EXPECT_EQ(cards[cards.size() - 2]->position.x + Game_Controller::kCardPitch, cards.back()->position.x);
            EXPECT_EQ(table().Rotate_Counter_A, std::max(0, count + 1 - 6));
            EXPECT_FALSE(table().For_card_anim->active());
            EXPECT_TRUE(Cards(table().Bahar).empty());
        }
    }
    // The reset puts the rows back at rest for the next deal's slides.
    Receive("GST", {{"time", 1000}});
    // Checked without running a frame: the handler puts the row back at once. A leftover shift
    // would send the first cards of the next deal to the wrong places.
    EXPECT_EQ(table().Andar->position.x, 0);
    EXPECT_EQ(table().Rotate_Counter_A, 0);
}

TEST_F(Deal, AHugeRunningDealIsRebuiltWithOnlyWhatTheRowShows) {
    std::vector<std::string> codes(100000, "5s");
    // The last card differs from the rest, so the test can tell that the list was shortened from
    // its old end and the newest card was kept.
    codes.back() = "9s";
    Join(JoinAnswer(Ring(0, {1}), 100, true, "Kh", codes, {"3h"}));
    // The stored list is cut to 64 codes, and of those only as many become objects as the row has
    // places.
    EXPECT_EQ(config().Andar_card_List.size(), 64u);
    auto cards = Cards(table().Andar);
    ASSERT_EQ(cards.size(), table().Positions_Cards.size());
    EXPECT_EQ(cards.back()->get<eng::Image>()->sprite, "9s");
    EXPECT_FLOAT_EQ(cards.back()->position.x + table().Andar->position.x, table().Positions_Cards[5]);
    // Cards dealt on top of the rebuilt row must also push old ones out, so that the row does not
    // grow with the length of the deal. One card more than the places is allowed.
    for (int i = 0; i < 20; ++i) {
        Deal_Card("4s", 0);
        t.run(0.6);
    }
    EXPECT_LE(Cards(table().Andar).size(), table().Positions_Cards.size() + 1);
}

TEST_F(Deal, ABurstOfCardsLandingInOneFrameKeepsTheNewestInDealOrder) {
    Receive("BIDCARD", {{"card", "Kh"}});
    const char* const ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "A"};
    std::vector<std::string> codes;
    // The suit changes after each round of twelve ranks, so all 40 codes differ and a wrong or
    // swapped card can't go unnoticed. No king is used, as it would match the Kh bid card.
    for (int i = 0; i < 40; ++i)
        codes.push_back(std::string(ranks[i % 12]) + (i < 12 ? "c" : i < 24 ? "d" : i < 36 ? "s" : "h"));
    // All the cards arrive before a frame runs, so their flights end together. The row then has to
    // trim and order them without the pauses a normal deal gives.
    for (auto& code : codes)
        Deal_Card(code, 1);
    t.run(0.6);
    auto cards = Cards(table().Bahar);
    const size_t kept = table().Positions_Cards.size() + 1;
    ASSERT_EQ(cards.size(), kept);
    // With n cards kept out of 40, the card at i must be code 40 - n + i, that is, the last n in
    // the order they were dealt.
    for (size_t i = 0; i < kept; ++i)
        EXPECT_EQ(cards[i]->get<eng::Image>()->sprite, codes[codes.size() - kept + i]);
}

TEST_F(Deal, TheSpareAnimatorLandsItsNewestCardInItsLastPlaceToo) {
    auto& maker = *t.find("Anim_Maker")->get<Anim_Maker>();
    // The animator's object is switched on and given a frame before it is asked for cards.
    t.find("Anim_Maker")->set_active(true);
    t.frames(1);
    for (int i = 0; i < 8; ++i) {
        maker.Bet_Card_Anim();
        t.run(0.6);
    }
    t.run(3);
    auto cards = Cards(maker.Parent);
    ASSERT_FALSE(cards.empty());
    EXPECT_LE(cards.size(), maker.Positions_Cards.size() + 1);
    EXPECT_FLOAT_EQ(cards.back()->position.x + maker.Parent->position.x, maker.Positions_Cards[5]);
    // Eight cards in six places make two shifts, the same rule as in the table's own rows.
    EXPECT_EQ(maker.Rotate_Counter, 2);
}

TEST_F(Deal, TheCardOfTheBidRankIsTheWinningCardInItsHighlightedFace) {
    Receive("BIDCARD", {{"card", "10s"}});
    // The ranks are compared and the suits are not: 10d matches the 10s bid card. A rank of two
    // characters is used, so comparing only the first one would not be enough to tell it apart
    // from other codes in general.
    Deal_Card("10d", 1);
    EXPECT_EQ(t.audio.last_clip, 10);
    t.run(0.6);
    auto cards = Cards(table().Bahar);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->get<eng::Image>()->sprite, "10d_hl");

    // A winning card to neither side does nothing; an ordinary one plays its sound and throws nothing.
    Deal_Card("10h", 2);
    t.run(0.6);
    // The side is as invalid as above, but this rank is not the winning one: the sound is played
    // all the same, and no card reaches a row.
    Deal_Card("4h", 5);
    EXPECT_EQ(t.audio.last_clip, 2);
    // Here the side is valid and the suit letter is not. The code must add neither a card nor a
    // count, so the one winning card stays the total.
    Deal_Card("4x", 0);
    t.run(0.6);
    EXPECT_EQ(Cards(table().Andar).size() + Cards(table().Bahar).size(), 1u);
    EXPECT_EQ(table().Andar_Cards_Counter + table().Bahar_Cards_Counter, 1);
}

TEST_F(Deal, ACardBeforeAnyBidCardIsIgnored) {
    // Emptied directly in the shared config, so the card that follows has no rank to be compared
    // with.
    config().Bid_Card.clear();
    Deal_Card("5h", 0);
    t.run(0.6);
    EXPECT_TRUE(Cards(table().Andar).empty());
}

TEST_F(Deal, AJoinIntoARunningDealRebuildsTheBidCard) {
    Join(JoinAnswer(Ring(0, {1}), 100, true, "Qd", {"2s", "3s"}, {"9h"}));
    EXPECT_EQ(table().Main_Card->get<eng::Image>()->sprite, "Qd_hl");
    // The same resting place that the flight of a BIDCARD message ends at.
    EXPECT_EQ(table().Main_Card->position, (eng::Vec3{-295, 99, 0}));
    EXPECT_EQ(Cards(table().Bahar).size(), 1u);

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
    // The game has the focus, so the window is announced by sound and vibration and not by a
    // notification.
    EXPECT_EQ(t.notifier.posted, 0);
    t.frames(1);
    Time_Manager* own = Timer(0);
    EXPECT_TRUE(own->Timer_IMG->object().active());
    EXPECT_EQ(own->Timer_IMG->sprite, "ring_green");
    EXPECT_TRUE(Timer(1)->Timer_IMG->object().active());
    EXPECT_FALSE(Timer(3)->Timer_IMG->object().active()); // nobody sits there

    // With a window of 4 seconds the ring is yellow just after 2 seconds, red just after 3 and
    // finished just after 4.
    t.run(2.05);
    EXPECT_EQ(own->Timer_IMG->sprite, "ring_yellow");
    t.run(1.0);
    EXPECT_EQ(own->Timer_IMG->sprite, "ring_red");
    t.run(1.0);
    EXPECT_TRUE(own->paused);
    EXPECT_FALSE(own->Timer_IMG->object().active());
    EXPECT_FALSE(Bet_Handler::Inst->isFooterIsShowing); // the own ring running out closes the panel
    t.run(1.0);
    // The flag falls as soon as the ring runs out, while the panel still has to slide; its
    // position is therefore checked a second later.
    EXPECT_FLOAT_EQ(Bet_Handler::Inst->object().position.y, Bet_Handler::kClosedY);
}

TEST_F(Deal, AZeroOrNegativeWindowEndsInItsFirstFrame) {
    // 999 ms is 0 whole seconds, and a negative time has to behave like 0. The panel does open in
    // each case and is closed again once the own ring has run out.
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
    // Two separate conditions are set up here. This flag keeps the panel and its sound away, while
    // the ring of a seat depends on that seat's own active mark, which is false for the late
    // player in seat 3.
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
    // Both the stored setting and the flag the sound manager holds are switched off, so that
    // neither can cause a vibration.
    t.settings.set_int("Vibration", 0);
    SoundManager::Inst->is_Vibration = false;
    t.app.vibrations = 0;
    Receive("FBST", {{"time", 3000}});
    EXPECT_EQ(t.notifier.posted, 1);
    EXPECT_EQ(t.app.vibrations, 0);
    // With the focus back, a second betting window must leave the count of notifications at one.
    t.world->notify_focus(true);
    Receive("SBST", {{"time", 3000}});
    EXPECT_EQ(t.notifier.posted, 1);
}

TEST_F(Deal, TheResultMarksTheWinnersAndSettlesTheOwnBalanceLater) {
    config().Chips = 1000;
    // Slots come both as numbers and as strings and must lead to the same seats. The own line
    // gives 1000 + 500 - 200 = 1300.
    Receive("WIN", {{"winnerInfo", Json::array({{{"slot", 0}, {"winAmount", 500}, {"lostAmount", 200}},
                                                {{"slot", "1"}, {"winAmount", 0}, {"lostAmount", 300}},
                                                {{"slot", 2}, {"winAmount", 90}, {"lostAmount", 0}}})}});
    t.run(1.4);
    EXPECT_EQ(config().Chips, 1000);
    EXPECT_FALSE(Timer(0)->Win->active());
    // The delay ends between 1.4 and 1.6 seconds after the message. Balance and win marks change
    // together, and a seat whose winAmount is 0 gets no mark.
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
    // The reset falls inside the delay, 0.5 seconds after the result. It must not cancel the
    // pending settlement: 1.7 seconds after the result the 400 chips are there.
    Receive("GST", {{"time", 800}});
    t.run(1.2);
    EXPECT_EQ(config().Chips, 1400);
    EXPECT_TRUE(Timer(0)->Win->active()); // until the following deal's reset
}
