#include "platform/RowList.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "support/TestWorld.h"

namespace {

using eng::Object;

constexpr float kPitch = 50;

// A list 200 high (four rows in view) in a scene of its own; each row a button with a label, filled from `items`.
struct RowListTest : ::testing::Test {
    TestWorld t{false};
    Object* list = nullptr;
    std::vector<std::string> items;
    int presses = 0;
    std::string pressed;

    RowListTest() {
        t.world->register_scene("Home", [this](Object& root) {
            list = &eng::ui::node(root, "List", {0, 0}, {300, 200});
            list->add<eng::ScrollView>();
        });
        t.world->load_scene("Home");
        t.frames(1);
    }

    void fill(std::size_t count) {
        items.clear();
        for (std::size_t i = 0; i < count; ++i)
            items.push_back("item " + std::to_string(i + 1));
        eng::rebuild_rows(*list, row_template(), "Row", count, kPitch, [this](Object& row, std::size_t k) {
            row.find("Label")->get<eng::Text>()->text = items[k];
            auto* b = row.get<eng::Button>();
            b->on_click.clear();
            b->add_listener([this, k] { pressed = items[k]; });
        });
        t.frames(1);
    }
    eng::Template row_template() {
        return [](Object& row) {
            row.size = {300, 46};
            row.add<eng::Button>();
            eng::ui::text(row, "Label", "", {0, 0}, {300, 40});
        };
    }
    // The row widgets the list holds, by their label, in the order of their places.
    std::vector<std::string> rows() {
        std::vector<std::pair<float, std::string>> placed;
        for (auto& c : list->children())
            if (!c->destroy_pending())
                placed.push_back({-c->position.y, c->find("Label")->get<eng::Text>()->text});
        std::sort(placed.begin(), placed.end());
        std::vector<std::string> out;
        for (auto& [y, label] : placed)
            out.push_back(label);
        return out;
    }
    std::vector<std::string> seen() {
        std::vector<std::string> out;
        for (auto& c : list->children())
            if (!c->destroy_pending() && c->seen())
                out.push_back(c->name);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// 5,000 items make the rows in view and two each side, named after their item; the end of the list shows the last.
TEST_F(RowListTest, OnlyTheRowsInViewExistAndScrollingToTheEndShowsTheLastItem) {
    fill(5000);
    ASSERT_EQ(list->get<eng::RowList>()->size(), 5000u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"item 1", "item 2", "item 3", "item 4", "item 5", "item 6"}));
    EXPECT_LE(list->children().size(), 8u) << "four in view, two below; none above the top";
    EXPECT_EQ(seen(), (std::vector<std::string>{"Row_1", "Row_2", "Row_3", "Row_4"}));

    EXPECT_FLOAT_EQ(eng::max_scroll(*list), 5000 * kPitch - 200) << "the list scrolls over every item";
    eng::scroll_by(*list, 1e9f);
    t.frames(1);
    EXPECT_EQ(seen(), (std::vector<std::string>{"Row_4997", "Row_4998", "Row_4999", "Row_5000"}));
    EXPECT_EQ(rows().back(), "item 5000");
    EXPECT_LE(list->children().size(), 8u);
    Object* last = list->find("Row_5000");
    ASSERT_NE(last, nullptr);
    t.press("List/Row_5000");
    EXPECT_EQ(pressed, "item 5000") << "the recycled row acts for the item it shows now";

    // Half way, a row of each item in view: the widgets were rebound, not multiplied.
    eng::scroll_by(*list, -2500 * kPitch);
    t.frames(1);
    EXPECT_EQ(seen(), (std::vector<std::string>{"Row_2497", "Row_2498", "Row_2499", "Row_2500"}));
    EXPECT_EQ(t.find("List/Row_2498/Label")->get<eng::Text>()->text, "item 2498");
    EXPECT_LE(list->children().size(), 10u);
}

TEST_F(RowListTest, ScrollToRowBuildsARowNotBuiltYetAndRejectsNamesOfNoItem) {
    fill(100);
    EXPECT_EQ(list->find("Row_60"), nullptr);
    EXPECT_TRUE(eng::scroll_to_row(*list, "Row_60"));
    t.frames(1);
    ASSERT_NE(list->find("Row_60"), nullptr);
    EXPECT_TRUE(list->find("Row_60")->seen());
    for (const char* name : {"Row_0", "Row_101", "Row_", "Row_6x", "Other_6", "Row_-1", "60"})
        EXPECT_FALSE(eng::scroll_to_row(*list, name)) << name;
}

// A row taken out leaves its place to the rows below, which move up and take their new numbers; a removal that
// comes after the list was rebuilt finds nothing to take.
TEST_F(RowListTest, ARemovedRowsItemGoesAndTheRowsBelowMoveUp) {
    fill(3);
    eng::remove_row(*list->find("Row_2"), 0.2);
    t.run(0.3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"item 1", "item 3"}));
    ASSERT_NE(list->find("Row_2"), nullptr);
    EXPECT_EQ(list->find("Row_2/Label")->get<eng::Text>()->text, "item 3");
    EXPECT_FLOAT_EQ(list->find("Row_2")->position.y, 100 - kPitch * 1.5f);

    eng::remove_row(*list->find("Row_1"), 0.2);
    fill(2);
    t.run(0.3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"item 1", "item 2"})) << "the new list keeps its items";
}

TEST_F(RowListTest, DroppingAListLetsGoOfEveryRowAndItem) {
    fill(5000);
    eng::drop_rows(*list);
    t.frames(1);
    EXPECT_TRUE(list->children().empty());
    EXPECT_EQ(list->get<eng::RowList>()->size(), 0u);
    EXPECT_FLOAT_EQ(eng::max_scroll(*list), 0);
}

TEST_F(RowListTest, AHostileCountKeepsTheCapOfItemsAndBuildsOnlyTheView) {
    const std::size_t placed = eng::rows_placed();
    eng::rebuild_rows(*list, row_template(), "Row", 100000, kPitch, nullptr);
    EXPECT_EQ(list->get<eng::RowList>()->size(), eng::kMaxRows);
    EXPECT_LE(eng::rows_placed() - placed, 8u);
    eng::append_rows(*list, row_template(), "Row", 10, kPitch, nullptr);
    EXPECT_EQ(list->get<eng::RowList>()->size(), eng::kMaxRows) << "a full list takes no more";
}

} // namespace
