/*
 * Steps a World through time and checks its lifecycle calls, destruction, routines, delayed calls,
 * tweens, scene changes, visibility and handling of exceptions. Most tests share the WorldTest
 * fixture, build a few objects under the scene root, start something on them and advance with
 * t.frames() or t.run(). Results come back through Counter or through locals that routines and
 * callbacks hold by reference. Much of what is checked depends on when a thing happens: at the
 * call, at the next frame or at the frame's end.
 */
#include "platform/World.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Behaviour.h"
#include "platform/Log.h"
#include "platform/Person.h"
#include "platform/Tweens.h"
#include "platform/Widgets.h"
#include "support/TestWorld.h"

using namespace eng;

namespace {

struct Counter : Behaviour {
    static inline Counter* Inst = nullptr;
    int awakes = 0, starts = 0, updates = 0;
    // Points to a count outside the object, which can still be read when the Counter itself is
    // gone; null when a test does not need it.
    int* destroyed = nullptr;
    void awake() override {
        // Binding, unlike a plain assignment, lets the reference be cleared when this instance
        // goes; the tests on destruction rely on it.
        bind_instance(Inst);
        ++awakes;
    }
    void start() override { ++starts; }
    void update() override { ++updates; }
    void on_destroy() override {
        if (destroyed)
            ++*destroyed;
    }
};

// Has no end of its own, so it stops only when its owner goes. The wait comes before the count:
// after 1.05 s it has ticked twice, at 0.5 and 1.0.
Routine count_forever(int& ticks) {
    for (;;) {
        co_await wait(0.5);
        ++ticks;
    }
}

Routine stamp(double& when, bool real) {
    co_await (real ? wait_real(1.0) : wait(1.0));
    // Real time is stored for both kinds of wait, so that the two can be compared on one clock.
    when = World::current().real_time();
}

struct WorldTest : ::testing::Test {
    TestWorld t{false};
    // Bound to t's world, so it has to be declared after t.
    World& w = *t.world;
};

} // namespace

TEST_F(WorldTest, LifecycleRunsInFrameOrderAndOnlyWhileShown) {
    Object& o = w.instantiate([](Object& root) { root.add<Counter>(); }, w.scene_root(), "C");
    auto* c = o.get<Counter>();
    // awake() has already run inside instantiate(), while start() waits for the first frame and
    // comes with that frame's update.
    EXPECT_EQ(c->awakes, 1);
    EXPECT_EQ(c->starts, 0);
    t.frames(1);
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->updates, 1);
    o.set_active(false);
    t.frames(3);
    EXPECT_EQ(c->updates, 1);
    o.set_active(true);
    t.frames(2);
    // One update before hiding and two after: the three hidden frames add nothing, and showing the
    // object again does not repeat start().
    EXPECT_EQ(c->updates, 3);
    EXPECT_EQ(c->starts, 1);
}

TEST_F(WorldTest, DestroyTakesEffectAtFrameEndAndClearsTheStaticReference) {
    int destroyed = 0;
    // The Counter sits on a child, so destroying the parent has to reach down the tree.
    Object& o = w.instantiate([](Object& root) { root.add_child("Child").add<Counter>(); }, w.scene_root(), "P");
    Counter::Inst->destroyed = &destroyed;
    ASSERT_NE(Counter::Inst, nullptr);
    o.destroy();
    EXPECT_NE(w.scene_root().find("P"), nullptr) << "still there until the frame ends";
    t.frames(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(w.scene_root().find("P"), nullptr);
    EXPECT_EQ(Counter::Inst, nullptr) << "a stale reference must not dangle";
}

TEST_F(WorldTest, NewerInstanceKeepsTheReferenceWhenTheOlderGoes) {
    Object& first = w.instantiate([](Object& r) { r.add<Counter>(); }, w.scene_root(), "A");
    w.instantiate([](Object& r) { r.add<Counter>(); }, w.scene_root(), "B");
    Counter* second = Counter::Inst;
    first.destroy();
    t.frames(1);
    // B took over the reference in its awake(). A's end may clear it only if it still points to A,
    // which it no longer does.
    EXPECT_EQ(Counter::Inst, second);
}

TEST_F(WorldTest, RoutinesEndWithTheirOwner) {
    int ticks = 0;
    Object& owner = w.scene_root().add_child("Owner");
    w.start_routine(owner, count_forever(ticks));
    t.run(1.05);
    EXPECT_EQ(ticks, 2);
    owner.destroy();
    t.frames(1);
    EXPECT_EQ(w.routine_count(), 0u);
    // Long enough for four more ticks, had the routine outlived its owner.
    t.run(2);
    EXPECT_EQ(ticks, 2);
}

Routine log_after(std::vector<std::string>& log, std::string name, double seconds);

// A keyed start ends the same owner's routine of that key, and no other: another key, no key, another owner.
TEST_F(WorldTest, AKeyedRoutineTakesOverFromTheOwnersRoutineOfThatKeyOnly) {
    std::vector<std::string> log;
    Object& a = w.scene_root().add_child("A");
    Object& b = w.scene_root().add_child("B");
    w.start_routine(a, log_after(log, "a timer 1", 1), "timer");
    w.start_routine(a, log_after(log, "a other", 1), "other");
    w.start_routine(a, log_after(log, "a plain", 1));
    w.start_routine(b, log_after(log, "b timer", 1), "timer");
    w.start_routine(a, log_after(log, "a timer 2", 1), "timer");
    // Five were started, but "a timer 2" ended "a timer 1". It does not inherit that one's place
    // either: below it is logged last, in the order of its own start.
    EXPECT_EQ(w.routine_count(), 4u);
    t.run(1.1);
    EXPECT_EQ(log, (std::vector<std::string>{"a other", "a plain", "b timer", "a timer 2"}));
}

// The name is taken by value because the routine reads it after a wait, when a caller's temporary
// string would be gone. The log is held by reference and has to outlive the routine.
Routine log_after(std::vector<std::string>& log, std::string name, double seconds) {
    co_await wait(seconds);
    log.push_back(name);
}

Routine log_next_frame(std::vector<std::string>& log, std::string name) {
    co_await next_frame();
    log.push_back(name);
}

Routine log_when_told(std::vector<std::string>& log, std::string name, std::function<void()>& tell) {
    // Hands the release to the test: the wait ends when somebody calls tell, and not by time. The
    // value 1 is not used.
    co_await Await<int>([&tell](Await<int>::Done done) { tell = [done] { done(1); }; });
    log.push_back(name);
}

Routine tell_then_log(std::vector<std::string>& log, std::function<void()>& tell) {
    // The frame's wait lets log_when_told, started after this routine, fill tell first; calling it
    // while empty would throw.
    co_await next_frame();
    tell();
    log.push_back("teller");
}

// Routines that wait for a time, a frame or a callback run in the order they were started, whatever they wait
// for; one released by an earlier routine of the same frame runs in that frame; the owners' lists end only
// their own.
TEST_F(WorldTest, RoutinesRunInStartOrderWhateverTheyWaitFor) {
    std::vector<std::string> log;
    std::function<void()> tell;
    Object& a = w.scene_root().add_child("A");
    Object& b = w.scene_root().add_child("B");
    w.start_routine(a, log_after(log, "timed late", 0.05));
    w.start_routine(b, tell_then_log(log, tell));
    w.start_routine(a, log_when_told(log, "told", tell));
    w.start_routine(b, log_after(log, "timed early", 0.01));
    w.start_routine(a, log_next_frame(log, "next frame"));
    t.frames(1);
    // After one frame the 0.01 s wait is over and the 0.05 s wait is not, so "timed late" is
    // missing although it was started first. "told" is released by the teller and still runs in
    // the same frame, in its own place.
    EXPECT_EQ(log, (std::vector<std::string>{"teller", "told", "timed early", "next frame"}));
    // Odd numbers go to A and even ones to B, five each.
    for (int i = 0; i < 10; ++i)
        w.start_routine(i % 2 ? a : b, log_after(log, "never", 1.0));
    a.destroy();
    t.frames(1);
    EXPECT_EQ(w.routine_count(), 5u) << "B's own stay";
    t.run(1.5);
    // Despite the label B's five do finish; it is A's five that are missing.
    EXPECT_EQ(std::count(log.begin(), log.end(), "never"), 5);
    EXPECT_EQ(std::count(log.begin(), log.end(), "timed late"), 0) << "it went with A";
    EXPECT_EQ(w.routine_count(), 0u);
}

TEST_F(WorldTest, DelayedCallsEndWithTheirOwnerAndCanBeCancelled) {
    int calls = 0;
    Object& owner = w.scene_root().add_child("Owner");
    w.invoke(
        owner, 0.5, [&] { ++calls; }, "Tick");
    // Adds 10 and not 1, so that the total tells which call ran: 1 means "Tick" alone, 11 would
    // mean both.
    w.invoke(
        owner, 0.5, [&] { calls += 10; }, "Other");
    w.cancel_invoke(owner, "Other");
    t.run(0.6);
    EXPECT_EQ(calls, 1);
    w.invoke(owner, 0.5, [&] { ++calls; });
    // Destroyed well before the 0.5 s are up, so the pending call has to go with it and the count
    // stays at 1.
    owner.destroy();
    t.run(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(WorldTest, GameTimeFollowsTheScaleAndRealTimeDoesNot) {
    w.time_scale = 2.0f;
    double game_done = -1, real_done = -1;
    Object& owner = w.scene_root().add_child("Owner");
    w.start_routine(owner, stamp(game_done, false));
    w.start_routine(owner, stamp(real_done, true));
    t.run(1.2);
    // One second of game time at scale 2 takes 0.5 s of real time. The result can be late by a
    // step or so, because routines resume only on a frame.
    EXPECT_NEAR(game_done, 0.5, 2 * TestWorld::kStep);
    EXPECT_NEAR(real_done, 1.0, 2 * TestWorld::kStep);
    // Holds for the whole run because the scale was set before any frame.
    EXPECT_NEAR(w.game_time(), 2 * w.real_time(), 1e-6);
}

TEST(Ease, EndPointsAndShape) {
    for (Ease e : {Ease::Linear, Ease::InOutExpo}) {
        // The ends need exact values for a tween to land on its target: the bare exponential gives
        // 0.5 * 2^-10, about 0.0005, at 0.
        EXPECT_FLOAT_EQ(ease(e, 0), 0);
        EXPECT_FLOAT_EQ(ease(e, 1), 1);
        EXPECT_NEAR(ease(e, 0.5f), 0.5f, 1e-6);
    }
    EXPECT_LT(ease(Ease::InOutExpo, 0.25f), 0.25f) << "slow start";
    EXPECT_GT(ease(Ease::InOutExpo, 0.75f), 0.75f) << "slow end";
    // The first half follows 0.5 * 2^(10 * (2t - 1)); at 0.1 the exponent is 10 * (0.2 - 1) = -8,
    // which gives about 0.00195.
    EXPECT_NEAR(ease(Ease::InOutExpo, 0.1f), 0.5f * std::pow(2.0f, -8.0f), 1e-6);
}

TEST_F(WorldTest, TweensLandOnTheTargetAndTheLatestOfAKindWins) {
    Object& o = w.scene_root().add_child("Card");
    int completed = 0;
    w.tweens().to(o, TweenKind::Move, {100, 0, 0}, 0.3f, Ease::InOutExpo, [&] { ++completed; });
    t.run(0.15);
    // Wide bounds, because the curve is steep at its middle: at 0.45 of the time x is 25, at 0.55
    // it is already 75.
    EXPECT_GT(o.position.x, 10);
    EXPECT_LT(o.position.x, 90);
    // The same kind on the same object, so it replaces the first move under way. The scale below
    // is another kind and runs beside it.
    w.tweens().to(o, TweenKind::Move, {-50, 20, 0}, 0.2f, Ease::Linear, [&] { completed += 10; });
    w.tweens().to(o, TweenKind::Scale, {0, 0, 0}, 0.1f);
    t.run(0.5);
    EXPECT_EQ(o.position, (Vec3{-50, 20, 0}));
    EXPECT_EQ(o.scale, (Vec3{0, 0, 0}));
    // 10 and not 11, so the first move's callback was dropped.
    EXPECT_EQ(completed, 10) << "the replaced tween never completes";
}

TEST_F(WorldTest, ValueTweenWaitsItsDelayAndMovesAtItsSpeed) {
    Object& o = w.scene_root().add_child("Chips");
    std::vector<Vec2> seen;
    bool done = false;
    // 200 is a speed and 0.25 a delay: 100 units take 0.5 s, so the tween ends at 0.75 s. The
    // checks at 0.2, 0.5 and 0.8 s fall before the start, on the way and after the end.
    w.tweens().value(
        o, {0, 0}, {100, 0}, 200, 0.25f, [&](Vec2 v) { seen.push_back(v); }, [&] { done = true; });
    t.run(0.2);
    EXPECT_TRUE(seen.empty());
    t.run(0.3);
    EXPECT_FALSE(done);
    t.run(0.3);
    EXPECT_TRUE(done);
    EXPECT_EQ(seen.back(), (Vec2{100, 0}));
}

TEST_F(WorldTest, TweensDieWithTheirObject) {
    Object& o = w.scene_root().add_child("Gone");
    w.tweens().to(o, TweenKind::Move, {100, 0, 0}, 1);
    o.destroy();
    t.frames(1);
    EXPECT_EQ(w.tweens().size(), 0u);
}

// A keyed value tween is replaced or stopped on its own: the object's other tweens run on.
TEST_F(WorldTest, ValueTweenByKeyIsReplacedAndStoppedAlone) {
    Object& row = w.scene_root().add_child("Row");
    int first = 0, second = 0, other = 0;
    w.tweens().to(row, TweenKind::Scale, {2, 2, 2}, 0.4f, Ease::Linear);
    w.tweens().value(
        row, {0, 0}, {100, 0}, 100, 0, [&](Vec2) { ++first; }, {}, "shift");
    // At a speed of 100 these shifts take 1 s, longer than the 0.7 s the test runs, so a count
    // that stands still means stopped and not finished.
    w.tweens().value(row, {0, 0}, {100, 0}, 100, 0, [&](Vec2) { ++other; });
    t.run(0.1);
    // The same object and key as the first shift, so this takes its place; the unkeyed one above
    // is left alone.
    w.tweens().value(
        row, {0, 0}, {-100, 0}, 100, 0, [&](Vec2) { ++second; }, {}, "shift");
    const int first_then = first;
    t.run(0.1);
    EXPECT_EQ(first, first_then) << "the replaced one stops";
    EXPECT_GT(second, 0);
    w.tweens().stop_value(row, "shift");
    EXPECT_FALSE(w.tweens().running_value(row, "shift"));
    const int second_then = second, other_then = other;
    t.run(0.5);
    EXPECT_EQ(second, second_then);
    EXPECT_GT(other, other_then) << "an unkeyed value tween of the same object runs on";
    EXPECT_EQ(row.scale, (Vec3{2, 2, 2})) << "so does its scale";
}

// Objects destroyed, and tweens stopped, from inside a step: only what they own goes, and nothing is stepped after.
TEST_F(WorldTest, ForgettingDuringAStepDropsOnlyTheForgotten) {
    std::vector<Object*> cards;
    for (int i = 0; i < 50; ++i) {
        Object& c = w.scene_root().add_child("Card" + std::to_string(i));
        cards.push_back(&c);
        w.tweens().to(c, TweenKind::Move, {10, 0, 0}, 1);
        w.tweens().value(c, {0, 0}, {10, 0}, 1, 0, {});
    }
    Object& killer = w.scene_root().add_child("Killer");
    int after = 0;
    // At a speed of 1000 this ends within the first frame, and its callback runs while the world
    // is stepping the cards' tweens, some of them started before it and one after.
    w.tweens().value(killer, {0, 0}, {1, 0}, 1000, 0, [&](Vec2) {
        w.tweens().forget(*cards[3]);
        cards[7]->destroy();
    });
    // Started after the killer's tween, so it is still to be stepped when its card is forgotten;
    // one call would show that a dropped tween was stepped.
    w.tweens().value(*cards[3], {0, 0}, {1, 0}, 1, 0, [&](Vec2) { ++after; });
    t.frames(2);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(w.tweens().running(*cards[3], TweenKind::Move));
    EXPECT_TRUE(w.tweens().running(*cards[4], TweenKind::Move));
    // Cards 3 and 7 have lost their tweens and the killer's has ended, which leaves 48 cards with
    // a move and a value tween each, 96 in all.
    EXPECT_EQ(w.tweens().size(), 48u * 2u);
}

TEST_F(WorldTest, SceneChangeKeepsPersistentObjectsOnly) {
    int destroyed = 0;
    w.register_scene("One", [&](Object& root) {
        root.add_child("Keep").add<Counter>();
        root.add_child("Lose").add<Counter>().destroyed = &destroyed;
    });
    w.register_scene("Two", [](Object& root) { root.add_child("Fresh"); });
    // This first load takes effect at once, as the next line shows, while the later one to "Two"
    // waits for the end of the frame.
    w.load_scene("One");
    EXPECT_EQ(w.active_scene(), "One");
    Object* keep = w.scene_root().find("Keep");
    // From here the object lives under persistent_root(), so the change of scene passes it by,
    // with its pointer still good.
    w.keep_across_scenes(*keep);
    int ticks = 0;
    w.start_routine(*keep, count_forever(ticks));
    w.load_scene("Two");
    EXPECT_EQ(w.active_scene(), "One") << "replaced at the end of the frame";
    t.frames(1);
    EXPECT_EQ(w.active_scene(), "Two");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(w.scene_root().find("Lose"), nullptr);
    EXPECT_NE(w.scene_root().find("Fresh"), nullptr);
    EXPECT_EQ(w.persistent_root().find("Keep"), keep);
    t.run(1.1);
    EXPECT_EQ(ticks, 2) << "the persistent object's routine goes on";
}

TEST_F(WorldTest, ANestedGroupDestroyedInOneFrameGoesOnceAndOnDestroyMayDestroyMore) {
    int destroyed = 0;
    Object& parent = w.instantiate(
        [&](Object& root) {
            // Parent and child count into the same number. The child is destroyed both by itself
            // and with its parent, so 2 means once each and 3 would mean the child went twice.
            root.add<Counter>().destroyed = &destroyed;
            root.add_child("Child").add<Counter>().destroyed = &destroyed;
        },
        w.scene_root(), "Parent");
    Object& other = w.scene_root().add_child("Other");
    struct Chain : Behaviour {
        Object* next = nullptr;
        // Asks for another destruction while one is being carried out; next has to be alive at
        // that moment.
        void on_destroy() override { next->destroy(); }
    };
    Object& first = w.scene_root().add_child("First");
    first.add<Chain>().next = &other;
    // Added by hand and not through instantiate(), so it has to be woken by hand.
    w.wake(*first.get<Chain>());
    parent.find("Child")->destroy();
    parent.destroy();
    first.destroy();
    t.frames(1);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(w.scene_root().find("Parent"), nullptr);
    EXPECT_EQ(w.scene_root().find("First"), nullptr);
    EXPECT_EQ(w.scene_root().find("Other"), nullptr) << "destroyed from on_destroy, in the same frame";
}

TEST_F(WorldTest, ASceneIsStartedBeforeItsFirstFrameHandlesAnything) {
    // Stays at -1 if the task does not run or finds no Counter, which keeps both apart from a
    // Counter not yet started, 0.
    int starts_seen_by_first_task = -1;
    w.register_scene("A", [](Object& root) { root.add_child("C").add<Counter>(); });
    w.register_scene("B", [](Object& root) { root.add_child("C").add<Counter>(); });
    w.load_scene("A");
    t.frames(1);
    w.load_scene("B");
    EXPECT_TRUE(w.scene_change_pending());
    t.frames(1);
    EXPECT_FALSE(w.scene_change_pending());
    // Posted when scene B is already in place but before its first full frame. The task has to
    // find start() done, so starting cannot wait for that frame's updates.
    w.queue().post([&] { starts_seen_by_first_task = Counter::Inst ? Counter::Inst->starts : -1; });
    t.frames(1);
    EXPECT_EQ(starts_seen_by_first_task, 1);
}

// A person sees what is drawn: shown, at no zero scale, and not wholly clipped away by a scroll view.
TEST_F(WorldTest, SeenIsWhatAPersonCanSee) {
    Object& root = w.scene_root().add_child("Root");
    Object& popup = root.add_child("Popup");
    Object& button = popup.add_child("Yes");
    Object& view = root.add_child("View");
    // Positions are of centres: the view covers y from -50 to 50, and a row reaches 20 either way,
    // moved up by the scroll. At 60 the row covers 40 to 80 and still shows; at -80 it ends at
    // -60, out of view, until a scroll of 60 brings it to -20. A scroll of 71 puts its lower edge
    // at 51, just past the top.
    view.size = {200, 100};
    auto& scroll = view.add<ScrollView>();
    Object& row = view.add_child("Row");
    row.size = {200, 40};
    struct Case {
        const char* name;
        std::function<void()> set;
        const Object& object;
        bool seen;
    } cases[] = {
        {"all shown", [] {}, button, true},
        {"popup closed by scale",
         [&] {
             popup.scale = {0, 0, 0};
         },
         button, false},
        {"popup flat on one axis",
         [&] {
             popup.scale = {1, 0, 1};
         },
         button, false},
        {"popup hidden", [&] { popup.set_active(false); }, button, false},
        {"row inside the view", [] {}, row, true},
        {"row half clipped", [&] { row.position.y = 60; }, row, true},
        {"row wholly below", [&] { row.position.y = -80; }, row, false},
        {"row scrolled back in", [&] { row.position.y = -80, scroll.scroll = 60; }, row, true},
        {"row scrolled out above", [&] { row.position.y = 0, scroll.scroll = 71; }, row, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is put back before each case, so no case depends on the one before it.
        popup.scale = {1, 1, 1};
        popup.set_active(true);
        row.position = {};
        scroll.scroll = 0;
        c.set();
        EXPECT_EQ(c.object.seen(), c.seen);
        // Whatever is seen must also be shown; the reverse need not hold, as with a row scrolled
        // away.
        EXPECT_TRUE(c.object.seen() ? c.object.shown() : true);
    }
}

TEST_F(WorldTest, WhatAControllerOrAPersonSetsOffStopsThereWhenItThrows) {
    struct Faulty : Behaviour {
        bool fail_start = false;
        int updates = 0;
        void start() override {
            if (fail_start)
                throw std::runtime_error("bad start");
        }
        void update() override {
            // Counted before the throw, so the number shows that the world keeps calling an update
            // that failed.
            ++updates;
            throw std::runtime_error("bad update");
        }
    };
    Object& a = w.instantiate([](Object& root) { root.add<Faulty>().fail_start = true; }, w.scene_root(), "A");
    Object& b = w.instantiate([](Object& root) { root.add<Counter>(); }, w.scene_root(), "B");
    int later = 0;
    w.invoke(a, 0, [] { throw std::runtime_error("bad call"); });
    // Due at the same moment as the failing call, to show that one call's exception does not
    // swallow the next.
    w.invoke(a, 0, [&] { ++later; });
    // Only the difference is compared, since the line count does not start at zero for each test.
    long before = Log::lines_written();
    EXPECT_NO_THROW(t.frames(2));
    EXPECT_EQ(a.get<Faulty>()->updates, 2) << "a failed start still lets it update";
    EXPECT_EQ(b.get<Counter>()->updates, 2) << "the others run on";
    EXPECT_EQ(later, 1);
    EXPECT_EQ(Log::lines_written(), before + 4); // start, two updates, the call

    // A person's acts: a press, an edit and a slide whose handlers throw.
    Object& ui = w.scene_root().add_child("Ui");
    auto& button = ui.add<Button>();
    button.add_listener([] { throw std::runtime_error("bad press"); });
    auto& field = ui.add<InputField>();
    field.on_end_edit = [](const std::string&) { throw std::runtime_error("bad edit"); };
    field.on_submit = field.on_end_edit;
    auto& slider = ui.add<Slider>();
    slider.on_value_changed = [](float) { throw std::runtime_error("bad slide"); };
    before = Log::lines_written();
    EXPECT_NO_THROW(Person::press(ui, button));
    EXPECT_NO_THROW(Person::type(ui, field, "x"));
    EXPECT_NO_THROW(Person::submit(ui, field));
    EXPECT_NO_THROW(Person::slide(ui, slider, 0.5f));
    // One line for each act: typing reaches the edit handler and submitting the submit handler,
    // once each, though both throw the same error.
    EXPECT_EQ(Log::lines_written(), before + 4);
}

Routine wait_one_frame(int& frames) {
    co_await next_frame();
    ++frames;
}

TEST_F(WorldTest, DueInNamesTheNextTimedThingSoThatAStillWindowWakesForIt) {
    Object& owner = w.scene_root().add_child("Owner");
    // Lets the first frames pass, so that nothing left from setting up counts as due.
    t.run(0.1);
    EXPECT_EQ(w.due_in(), std::numeric_limits<double>::infinity()) << "nothing timed: only news wakes the loop";
    // Game time runs twice as fast: a call due in 1 s of game time is due in 0.5 s of real time.
    w.time_scale = 2.0f;
    w.invoke(owner, 1.0, [] {});
    EXPECT_NEAR(w.due_in(), 0.5, 1e-6);
    int ticks = 0;
    w.start_routine(owner, count_forever(ticks));
    // The shortest wait decides: the routine's 0.5 s of game time is 0.25 s of real time, sooner
    // than the call's 0.5 s.
    EXPECT_NEAR(w.due_in(), 0.25, 1e-6);
    double when = -1;
    w.start_routine(owner, stamp(when, true));
    EXPECT_NEAR(w.due_in(), 0.25, 1e-6) << "a real-time wait of 1 s is later";
    // Each of these needs the very next frame.
    std::vector<std::pair<const char*, std::function<void()>>> now = {
        {"a routine waiting for a frame",
         [&] {
             // Static because the routine keeps a reference to it and resumes after this lambda
             // has returned, when a plain local would be gone.
             static int frames = 0;
             w.start_routine(owner, wait_one_frame(frames));
         }},
        {"a tween",
         [&] {
             w.tweens().to(owner, TweenKind::Move, {10, 0, 0}, 0.5f);
         }},
        {"the back key", [&] { w.press_back(); }},
        {"a posted task", [&] { w.queue().post([] {}); }},
    };
    for (auto& [what, start] : now) {
        start();
        EXPECT_EQ(w.due_in(), 0) << what;
        // Enough for each of these to finish. The ticking routine goes on meanwhile, so the time
        // due is then above 0 but not infinite.
        t.run(0.6);
        EXPECT_GT(w.due_in(), 0) << what << " is over";
    }
    owner.destroy();
    t.run(0.1);
    EXPECT_EQ(w.due_in(), std::numeric_limits<double>::infinity()) << "what the owner held went with it";
}
