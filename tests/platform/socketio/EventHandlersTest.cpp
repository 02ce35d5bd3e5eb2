#include "platform/socketio/EventHandlers.h"

#include <memory>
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

TEST(EventHandlers, AHandlerMayReplaceItselfAndNothingRunsAfterClose) {
    EventHandlers h;
    int first = 0, second = 0;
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
