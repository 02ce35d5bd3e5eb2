/*
 * Drives a small headless world with script lines and compares the answers word for word. Lines
 * come in through feed() or from a file given to open(); tick() carries them out and each answer
 * goes to the callback, which collects it in out. Waiting commands need frames between ticks, so
 * run() alternates the two. The later tests replace the scene to check what can be reached by
 * scrolling, under a popup and in a list that builds its rows on demand.
 */
#include "platform/ScriptDriver.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/Backend.h"
#include "platform/RowList.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "support/TestWorld.h"

namespace {

using eng::Object;

// A small scene: a shown button, a hidden one, one that is not interactable, a label and a text field.
class ScriptDriverTest : public ::testing::Test {
protected:
    // driver holds on to the world, the backend and this callback, so t and backend are declared
    // before it. out is declared after it, so the callback may only be called once the fixture is
    // built.
    ScriptDriverTest() : t(false), driver(*t.world, backend, [this](const std::string& line) { out.push_back(line); }) {
        t.world->register_scene("Loading", [this](Object& root) {
            Object& panel = eng::ui::node(root, "Panel");
            eng::ui::button(panel, "Go", "Go", {0, 0}, {10, 10}, [this] { ++clicks; });
            eng::ui::button(panel, "Hidden", "H", {0, 0}, {10, 10}, [] {}).set_active(false);
            eng::ui::button(panel, "Off", "O", {0, 0}, {10, 10}, [] {}).get<eng::Button>()->interactable = false;
            eng::ui::text(panel, "Label", "hello", {0, 0}, {10, 10});
            auto& field = eng::ui::node(panel, "Field").add<eng::InputField>();
            field.on_end_edit = [this](const std::string& text) { typed = text; };
        });
        t.world->load_scene("Loading");
        t.frames(1);
    }

    // Feeds the lines and runs frames until every one is answered or `seconds` pass.
    std::vector<std::string> run(const std::vector<std::string>& lines, double seconds = 2) {
        // Only the answers are cleared. The driver goes on counting lines, so a second run in one
        // test continues the numbers of the first.
        out.clear();
        for (auto& l : lines)
            driver.feed(l);
        // Time here is counted in steps of the world and not by the clock: each pass is one tick
        // and one frame, so a waiting command sees the scene move on between ticks.
        for (double s = 0; s < seconds; s += TestWorld::kStep) {
            driver.tick();
            t.frames(1);
        }
        return out;
    }

    TestWorld t;
    eng::HeadlessBackend backend;
    eng::ScriptDriver driver;
    std::vector<std::string> out;
    int clicks = 0;
    std::string typed;
};

TEST_F(ScriptDriverTest, EveryCommandAnswersWithItsStatusLine) {
    const std::vector<std::string> lines = {
        "",
        "# a comment",
        "bogus",
        "wait",
        "wait x",
        "wait 0.1\r",
        "until",
        "until Loading x",
        "until Loading 1",
        "until Home 0.1",
        "until-shown",
        "until-shown Go",
        "until-shown Hidden 0.1",
        "until-text Label",
        "until-text Label hel",
        "until-text Label bye 0.1",
        "press",
        "press Nowhere",
        "press Label",
        "press Hidden",
        "press Off",
        "press Panel/Go",
        "type Label x",
        "type Field two words",
        "back",
        "focus",
        "focus off",
        "pause maybe",
        "pause on",
        "state",
        "shot",
        "shot x.png",
        "dump Nowhere",
        "dump Label",
    };
    // Errors in a command name its line, timeouts do not. An object found by its bare name is
    // reported by its path, as Label is by Panel/Label, and dump answers with the object first and
    // then with ok.
    const std::vector<std::string> expected = {
        "error line 3: unknown command \"bogus\"",
        "error line 4: wait needs seconds",
        "error line 5: wait needs seconds",
        "ok",
        "error line 7: usage: until SCENE [S]",
        "error line 8: usage: until SCENE [S]",
        "ok",
        "error timeout",
        "error line 11: usage: until-shown PATH [S]",
        "ok",
        "error timeout",
        "error line 14: usage: until-text PATH TEXT [S]",
        "ok",
        "error timeout",
        "error line 17: no path given",
        "error line 18: no object named Nowhere",
        "error line 19: Panel/Label is not a button",
        "error line 20: Panel/Hidden is hidden",
        "error line 21: Panel/Off is not interactable",
        "ok",
        "error line 23: Panel/Label is not a text field",
        "ok",
        "ok",
        "error line 26: focus needs on or off",
        "ok",
        "error line 28: pause needs on or off",
        "ok",
        "error line 30: no global state yet",
        "error line 31: shot needs a file",
        "error line 32: no window (headless)",
        "error line 33: no object named Nowhere",
        R"({"path":"Panel/Label","name":"Label","shown":true,"text":"hello","scale":[1.0,1.0],"pos":[0.0,0.0]})",
        "ok",
    };
    EXPECT_EQ(run(lines), expected);
    // Of all the presses above only "press Panel/Go" may reach a listener.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(typed, "two words");
}

TEST_F(ScriptDriverTest, QuitAnswersAndStopsReading) {
    // The line after quit is already fed and still gets no answer.
    EXPECT_EQ(run({"quit", "back"}), std::vector<std::string>{"ok"});
    EXPECT_TRUE(driver.quit_requested());
}

TEST_F(ScriptDriverTest, AScriptFileIsReadLineByLineAndItsLinesNumbered) {
    EXPECT_FALSE(driver.open("/nonexistent/script"));
    // The process id keeps test runs going on at the same time from sharing a file.
    const auto file = std::filesystem::temp_directory_path() / ("kt-script-" + std::to_string(::getpid()));
    // The stream is a temporary, closed at the end of this statement, so the whole script is on
    // disk before it is opened.
    std::ofstream(file) << "press Go\nbogus\nquit\n";
    ASSERT_TRUE(driver.open(file.string()));
    // Gives up after 500 ticks, so a driver that never sees quit fails the checks below and does
    // not hang the test.
    for (int i = 0; i < 500 && !driver.quit_requested(); ++i) {
        driver.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::filesystem::remove(file);
    EXPECT_EQ(out, (std::vector<std::string>{"ok", "error line 2: unknown command \"bogus\"", "ok"}));
    EXPECT_EQ(clicks, 1);
}

} // namespace

// A list of ten rows, two in view, a popup that opens over it and a busy overlay: a person reaches only what is
// in view and above every popup (the window refuses the same clicks).
TEST_F(ScriptDriverTest, ScrollingBringsARowIntoReachAndWhatIsCoveredIsRefused) {
    t.world->register_scene("Home", [](Object& root) {
        Object& list = eng::ui::node(root, "List", {0, 0}, {200, 100});
        list.add<eng::ScrollView>();
        // The list shows y from 50 down to -50. Row_0 covers 50 to 0 and Row_1 covers 0 to -50, so
        // these two fill the view, while Row_9 is centred at 25 - 450 = -425.
        for (int i = 0; i < 10; ++i)
            eng::ui::button(list, "Row_" + std::to_string(i), "", {0, 25.0f - 50.0f * i}, {200, 50}, {});
        eng::ui::text(root, "Label", "hello", {0, 200}, {10, 10});
        eng::ui::node(root, "Name").add<eng::InputField>();
        Object& popup = eng::ui::popup(root, "Info", {300, 200});
        eng::ui::closes_on_back(popup, [&popup] { popup.set_active(false); });
        popup.set_active(false);
        // Has no action, so pressing it leaves the popup open and the later "back" is what closes
        // it.
        eng::ui::button(popup, "Ok", "Ok", {0, 0}, {10, 10}, {});
        eng::ui::button(root, "Open", "Open", {0, 300}, {10, 10}, [&popup] { popup.set_active(true); });
        Object& busy = eng::ui::node(root, "Busy");
        busy.layer = eng::Layer::Busy;
        busy.set_active(false);
    });
    t.world->load_scene("Home");
    t.frames(1);
    const std::vector<std::string> expected = {
        "error line 1: List/Row_9 is hidden",
        "ok",
        "ok",
        "ok",
        "error line 5: List/Row_9 is hidden",
        "ok",
        "error line 7: List/Row_0 is hidden",
        "ok",
        "error line 9: usage: scroll PATH DY",
        "error line 10: Label is in no list",
        "error line 11: no object named Nowhere",
        "ok",
        "error line 13: List/Row_1 is under Info",
        "error line 14: List is under Info",
        "error line 15: List is under Info",
        "error line 16: Open is under Info",
        "error line 17: Name is under Info",
        "ok",
        "ok",
        "ok",
    };
    EXPECT_EQ(run({"press List/Row_9",
                   "scroll-to List/Row_9",
                   "press List/Row_9",
                   "scroll List -1000",
                   "press List/Row_9",
                   "scroll List/Row_0 60",
                   "press List/Row_0",
                   "press List/Row_1",
                   "scroll List 1e",
                   "scroll-to Label",
                   "scroll-to Nowhere",
                   "press Open",
                   "press List/Row_1",
                   "scroll List 10",
                   "scroll-to List/Row_1",
                   "press Open",
                   "type Name Ann",
                   "press Info/Ok",
                   "back",
                   "press List/Row_1"}),
              expected);
    // A busy overlay lies over every popup too.
    t.find("Busy")->set_active(true);
    // The numbers go on from the 20 lines before. The popup is closed by now, so its button is
    // reported as hidden and not as covered.
    EXPECT_EQ(run({"press Open", "press Info/Ok"}),
              (std::vector<std::string>{"error line 21: Open is under Busy", "error line 22: Info/Ok is hidden"}));
}

// A list that builds only the rows in view: scroll-to of a row not built yet scrolls until it is built and seen.
TEST_F(ScriptDriverTest, ScrollToReachesARowNotBuiltYet) {
    t.world->register_scene("Home", [this](Object& root) {
        Object& list = eng::ui::node(root, "List", {0, 0}, {200, 100});
        list.add<eng::ScrollView>();
        auto row = [](Object& r) {
            r.size = {200, 50};
            eng::ui::button(r, "Go", "", {}, {200, 50}, {});
        };
        // k counts from 0 and the names from 1, so Row_150 is bound with k = 149 and its click
        // stores 150.
        eng::rebuild_rows(list, row, "Row", 200, 50, [this](Object& r, std::size_t k) {
            auto* b = r.find("Go")->get<eng::Button>();
            // A row is bound again when it comes to show another item; without the clear it would
            // keep the listener of the earlier one.
            b->on_click.clear();
            b->add_listener([this, k] { clicks = static_cast<int>(k) + 1; });
        });
    });
    t.world->load_scene("Home");
    t.frames(1);
    // A row not built yet is no object to press, but scroll-to can still work out its place from
    // its name. Row_201 is beyond the 200 items and stays unknown to both.
    EXPECT_EQ(run({"press List/Row_150/Go", "scroll-to List/Row_150/Go", "press List/Row_150/Go",
                   "scroll-to List/Row_201/Go"}),
              (std::vector<std::string>{"error line 1: no object at List/Row_150/Go", "ok", "ok",
                                        "error line 4: no object at List/Row_201/Go"}));
    EXPECT_EQ(clicks, 150);
}
