/*
 * Checks that a destroyed object tree goes back to the pool it was instantiated from and comes out
 * again as its template built it. The world does the return during a frame after destroy(), so the
 * tests run a frame before they look at idle(). What the pool cannot reset, or has no room for, is
 * freed instead. The fixture gives each test a world and a pool of its own.
 */
#include "platform/ObjectPool.h"

#include <gtest/gtest.h>

#include "platform/Behaviour.h"
#include "platform/Tweens.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "support/TestWorld.h"

using namespace eng;

namespace {

// The template the reuse test compares against: its sprite "coin", round image and empty label are
// what a tree must show when taken again.
void coin(Object& root) {
    root.size = {44, 44};
    root.add<Image>("coin", Color{1, 0.8f, 0, 1}).round = true;
    Object& label = root.add_child("Amount");
    label.add<Text>("", 16);
}

// Counts only once the wait is over, so a routine stopped before that leaves ticks alone. ticks is
// held by reference and must outlive the routine.
Routine tick_after(double seconds, int& ticks) {
    co_await wait(seconds);
    ++ticks;
}

struct ObjectPoolTest : ::testing::Test {
    TestWorld t{false};
    World& w = *t.world;
    std::shared_ptr<ObjectPool> pool = ObjectPool::make(coin);
};

} // namespace

// A tree given back is the next one taken, as its template built it: no transform, widget, shown state, parent,
// tween, routine or delayed call of its first life is left on it.
TEST_F(ObjectPoolTest, ATreeTakenAgainIsAsBuiltWithNothingOfItsLastUse) {
    Object& seat = w.scene_root().add_child("Seat");
    Object& other = w.scene_root().add_child("Other");
    Object& first = w.instantiate(*pool, seat, "Coin");
    first.position = {5, 90, 0};
    first.scale = {0, 0, 0};
    first.rotation = {0, 0, 180};
    first.get<Image>()->sprite = "coin_andar_hl";
    first.get<Image>()->enabled = false;
    first.find("Amount")->get<Text>()->text = "400";
    first.find("Amount")->set_active(false);
    int moved = 0, ticks = 0, called = 0;
    // The tweens, the routine and the delayed call are all still pending when first is destroyed,
    // so each of them could reach into the next life of the tree.
    w.tweens().to(first, TweenKind::Move, {0, 260, 0}, 0.5f, Ease::Linear, [&] { ++moved; });
    w.tweens().to(*first.find("Amount"), TweenKind::Scale, {2, 2, 2}, 0.5f);
    w.start_routine(first, tick_after(0.2, ticks));
    w.invoke(
        first, 0.2, [&] { ++called; }, "late");
    first.destroy();
    t.frames(1);
    EXPECT_TRUE(seat.children().empty());
    EXPECT_EQ(pool->idle(), 1u);

    // Another parent and another name than before, so neither can pass by being left over.
    Object& again = w.instantiate(*pool, other, "Coin2");
    EXPECT_EQ(&again, &first) << "the same tree, taken back";
    EXPECT_EQ(pool->idle(), 0u);
    EXPECT_EQ(again.parent(), &other);
    EXPECT_EQ(again.name, "Coin2");
    EXPECT_EQ(again.position, (Vec3{0, 0, 0}));
    EXPECT_EQ(again.scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(again.rotation, (Vec3{0, 0, 0}));
    EXPECT_FALSE(again.destroy_pending());
    EXPECT_EQ(again.get<Image>()->sprite, "coin");
    EXPECT_TRUE(again.get<Image>()->enabled);
    EXPECT_TRUE(again.get<Image>()->round);
    ASSERT_NE(again.find("Amount"), nullptr);
    EXPECT_TRUE(again.find("Amount")->active());
    EXPECT_EQ(again.find("Amount")->get<Text>()->text, "");
    EXPECT_FALSE(w.tweens().running(again, TweenKind::Move));
    EXPECT_FALSE(w.tweens().running(*again.find("Amount"), TweenKind::Scale));
    EXPECT_FALSE(w.is_invoking(again, "late"));
    // One second is longer than the tweens of 0.5 and the delays of 0.2, so whatever had survived
    // would have acted by now.
    t.run(1.0);
    EXPECT_EQ(again.position, (Vec3{0, 0, 0})) << "the old tween does not move the new coin";
    EXPECT_EQ(again.find("Amount")->scale, (Vec3{1, 1, 1}));
    // The three counters only go up, so a sum of 0 means that each is 0.
    EXPECT_EQ(moved + ticks + called, 0) << "nothing of its first life runs";
    EXPECT_EQ(w.routine_count(), 0u);
}

// Many given back in one frame, from a parent that keeps others: only those destroyed leave it.
TEST_F(ObjectPoolTest, ABurstGoesBackAndTheParentKeepsTheRest) {
    Object& row = w.scene_root().add_child("Row");
    std::vector<Object*> coins;
    for (int i = 0; i < 10; ++i)
        coins.push_back(&w.instantiate(*pool, row, "Coin" + std::to_string(i)));
    // Destroys the coins 0, 2, 4, 6 and 8; the row must keep 1, 3, 5, 7 and 9 in that order, which
    // is the 2 * i + 1 below.
    for (int i = 0; i < 10; i += 2)
        coins[static_cast<size_t>(i)]->destroy();
    t.frames(1);
    ASSERT_EQ(row.children().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(row.children()[i]->name, "Coin" + std::to_string(2 * i + 1));
    EXPECT_EQ(pool->idle(), 5u);
}

// A tree whose shape changed, a template with a controller, and a full pool: those are freed as before.
TEST_F(ObjectPoolTest, WhatCannotBeResetOrKeptIsFreed) {
    Object& row = w.scene_root().add_child("Row");
    Object& grown = w.instantiate(*pool, row, "Coin");
    // A child the template did not build changes the shape of the tree, so it is not kept.
    grown.add_child("Extra");
    grown.destroy();
    t.frames(1);
    EXPECT_EQ(pool->idle(), 0u);

    struct Spin : Behaviour {};
    auto with_controller = ObjectPool::make([](Object& o) { o.add<Spin>(); });
    EXPECT_FALSE(with_controller->keeps());
    w.instantiate(*with_controller, row, "Spinner").destroy();
    t.frames(1);
    EXPECT_EQ(with_controller->idle(), 0u);

    // Room for two: of the four trees destroyed before the frame, two are kept and two are freed.
    auto small = ObjectPool::make(coin, 2);
    for (int i = 0; i < 4; ++i)
        w.instantiate(*small, row, "C").destroy();
    t.frames(1);
    EXPECT_EQ(small->idle(), 2u);
    EXPECT_TRUE(row.children().empty());
}
