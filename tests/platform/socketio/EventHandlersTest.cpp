/*
 * Checks the queue between the socket's reads and the handlers registered by event name. Events
 * are added singly or as a whole read, and the return value tells the caller whether to schedule a
 * delivery: true when the waiting list was empty and something was added, false while a delivery
 * is already due. deliver_waiting then runs the handlers in arrival order and empties the list, so
 * the next event asks again.
 */
#include "platform/socketio/EventHandlers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using eng::EventHandlers;
using eng::Json;
using eng::JsonText;

TEST(EventHandlers, ABurstIsOneDeliveryInArrivalOrderToTheHandlerOfEachName) {
    EventHandlers h;
    std::vector<std::string> seen;
    h.set("res", [&](const JsonText& data) { seen.push_back("res " + data.text()); });
    h.set("open", [&](const JsonText&) { seen.push_back("open"); });
    EXPECT_TRUE(h.add({"open", {}})) << "the first event of a burst asks for a delivery";
    EXPECT_FALSE(h.add({"res", JsonText(Json(1))}));
    // An event without a handler still takes its place in the queue; it is passed over at
    // delivery, which is why seen holds three entries for four events.
    EXPECT_FALSE(h.add({"nobody", {}}));
    EXPECT_FALSE(h.add({"res", JsonText(Json(2))}));
    h.deliver_waiting();
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "res 1", "res 2"}));
    EXPECT_TRUE(h.add({"open", {}})) << "an empty list asks again";
}

// The events of one read go over as one list; single events and later reads queue behind it in order.
TEST(EventHandlers, ReadsHandedOverWholeKeepArrivalOrder) {
    EventHandlers h;
    std::vector<std::string> seen;
    h.set("res", [&](const JsonText& data) { seen.push_back(data.text()); });
    std::vector<EventHandlers::Event> read;
    read.push_back({"res", JsonText(Json(1))});
    read.push_back({"res", JsonText(Json(2))});
    EXPECT_TRUE(h.add_all(read)) << "the first read asks for a delivery";
    // add_all takes the events out and leaves the vector empty, so the caller can fill the same
    // one with its next read.
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(h.add({"res", JsonText(Json(3))}));
    read.push_back({"res", JsonText(Json(4))});
    EXPECT_FALSE(h.add_all(read));
    EXPECT_FALSE(h.add_all(read)) << "an empty read asks for nothing";
    h.deliver_waiting();
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "4"}));
    read.push_back({"res", JsonText(Json(5))});
    EXPECT_TRUE(h.add_all(read)) << "after a delivery the next read asks again";
    h.deliver_waiting();
    EXPECT_EQ(seen.back(), "5");
}

// A delivered text's buffer comes back to the next read, so that a steady flood allocates no text at all; the
// event built in it reads as its own text, and the buffer's old text is gone.
TEST(EventHandlers, DeliveredTextBuffersComeBackForTheNextReads) {
    EventHandlers h;
    std::vector<std::string> seen;
    h.set("res", [&](const JsonText& data) { seen.push_back(data.text()); });
    const std::string first = R"({"en":"GSM","data":{"msg":"a line long enough to live on the heap"}})";
    std::vector<EventHandlers::Event> read;
    read.push_back({"res", JsonText::from_checked(first, {})});
    // The text has to be too long for a string's internal storage: a heap buffer keeps its address
    // when the string is moved, so an equal pointer later proves that nothing was copied.
    const char* buffer = read.back().data.text().data();
    std::vector<std::string> rooms;
    h.add_all(read, &rooms);
    EXPECT_TRUE(rooms.empty()) << "nothing was delivered yet";
    h.deliver_waiting();

    read.push_back({"res", JsonText(Json(1))});
    h.add_all(read, &rooms);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].data(), buffer) << "the same buffer, not a copy";
    // The new text is shorter than the old one and fits the returned buffer, so the address stays
    // the same.
    const JsonText next = JsonText::from_checked(R"({"en":"TC"})", {}, std::move(rooms[0]));
    EXPECT_EQ(next.text(), R"({"en":"TC"})");
    EXPECT_EQ(next.text().data(), buffer);
    EXPECT_EQ(next.member_text("en"), std::optional<std::string_view>(R"("TC")"));
    h.deliver_waiting();
    EXPECT_EQ(seen, (std::vector<std::string>{first, "1"}));
}

TEST(EventHandlers, AHandlerMayReplaceItselfAndNothingRunsAfterClose) {
    EventHandlers h;
    int first = 0, second = 0;
    // The handler is replaced while it is still running, so delivery must not depend on the stored
    // one staying in place. Of four events the first counts in first, the second in second and
    // clears alive, and the last two are dropped.
    h.set("res", [&](const JsonText&) {
        ++first;
        h.set("res", [&](const JsonText&) {
            ++second;
            h.alive = false; // closed from inside a handler
        });
    });
    for (int i = 0; i < 4; ++i)
        h.add({"res", {}});
    h.deliver_waiting();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1) << "the rest of the burst is dropped once the socket is closed";
}

} // namespace
