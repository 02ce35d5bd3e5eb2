/*
 * Drives the game's screens in a TestWorld with presses, the back key and faked server messages,
 * and checks which popup takes each key. BackKey adds the key and a few readings to TableFixture;
 * EveryPopup builds on it with one check that runs over lists of cases. Tests begin at home, and
 * those about the table call to_table() first. What one step opens stays open for the next, so the
 * order of presses matters, and time has to run between a press and the reading of its result.
 */
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include "lobby/Menu_UI.h"
#include "platform/Popup.h"
#include "table/TableFixture.h"

namespace {

struct BackKey : TableFixture {
    // Runs the world on after the key, so that what the key set going can finish before the caller
    // reads the scene.
    void back(double settle = 0.7) {
        eng::ui::press_back(*t.world);
        t.run(settle);
    }
    // A popup counts as open only near full scale: one still growing at 0.5 is not open, while
    // 0.99 leaves room for rounding at 1. A path that finds nothing gives false, just like a
    // closed popup.
    bool open(const std::string& path) {
        const eng::Object* o = t.find(path);
        return o && o->shown() && o->scale.x > 0.99f;
    }
    void to_table() { Join(JoinAnswer(Ring(0, {1}), 100)); }
    // The table menu is judged by its x, which is 0 when open and kMenuShutX when shut, not by its
    // scale. It reads through Game_Controller::Inst, so the table has to be up.
    float menu_x() { return Game_Controller::Inst->Menu_Popup->position.x; }
};

TEST_F(BackKey, AtTheTableTheTopmostPopupClosesFirstThenTheMenuOpensAndCloses) {
    to_table();
    t.press("Chat");
    t.run(0.6);
    ASSERT_TRUE(open("Table_Chat_Manager"));
    back();
    EXPECT_FALSE(open("Table_Chat_Manager")) << "the chat takes the key";
    EXPECT_EQ(menu_x(), Game_Controller::kMenuShutX) << "the menu stays shut under the chat";
    EXPECT_FALSE(Pop_Up_Manager_Game::Inst->Black_Layer->active());

    back();
    EXPECT_EQ(menu_x(), 0) << "with no popup the key opens the menu";
    back();
    EXPECT_EQ(menu_x(), Game_Controller::kMenuShutX) << "and closes it again";

    // The leave question over the table: the key answers "No".
    t.press("Menu");
    t.run(0.6);
    t.press("Leave_Table");
    t.run(0.6);
    ASSERT_TRUE(open("Alert_Popup"));
    back();
    EXPECT_FALSE(open("Alert_Popup"));
    // Still in the Game scene, so the key did not count as agreeing to leave.
    EXPECT_EQ(t.world->active_scene(), "Game");
    // The menu was opened to reach Leave_Table, yet one key has to leave both the question and the
    // menu closed.
    EXPECT_EQ(menu_x(), Game_Controller::kMenuShutX);
}

TEST_F(BackKey, AtHomeAnOpenScreenClosesBeforeTheExitQuestionIsAsked) {
    t.press("Tables");
    t.run(0.5);
    // Without the list the first key would have nothing to close and would raise the exit question
    // at once, failing the checks below for the wrong reason.
    if (!t.find("Select_Table_Screen")->active())
        GTEST_SKIP() << "the table list opens only with the server's answer";
    back();
    EXPECT_FALSE(t.find("Select_Table_Screen")->active());
    EXPECT_FALSE(open("Alert"));
    back();
    EXPECT_TRUE(open("Alert")) << "with nothing open the key asks before quitting";
    back();
    EXPECT_FALSE(open("Alert"));
    // The third key dismissed the question, which must not count as a yes.
    EXPECT_FALSE(t.app.quit_requested());
}

TEST_F(BackKey, TheSideMenuClosesAndTheNoConnectionPopupKeepsTheKey) {
    t.press("Menu_Open");
    t.run(0.7);
    // Open means further left than the closed place; the margin of 1 keeps a rounding difference
    // from passing as open.
    ASSERT_LT(t.find("Menu_Setting")->position.x, Menu_UI::kMenuClosedX - 1);
    back();
    EXPECT_EQ(t.find("Menu_Setting")->position.x, Menu_UI::kMenuClosedX);
    EXPECT_FALSE(open("Alert"));

    // Nothing else is open here, and in that state the key would normally raise the exit question.
    // That it stays away shows the popup kept the key.
    t.find("SocketIO/NoInteretPopup")->set_active(true);
    back();
    EXPECT_FALSE(open("Alert")) << "nothing under the popup gets the key";
}

TEST_F(BackKey, EnterInTheChatSendsTheLine) {
    to_table();
    t.press("Chat");
    t.run(0.6);
    auto* field = Table_Chat_Manager::Inst->Enter_Message;
    field->set_text("hello table");
    ASSERT_TRUE(field->on_submit);
    // Calling the handler directly stands in for the Enter key.
    field->on_submit(field->text);
    auto gsm = t.socket.sent_with("GSM");
    // Exactly one message: a double send fails here, and gsm[0] below needs at least one.
    ASSERT_EQ(gsm.size(), 1u);
    EXPECT_EQ(gsm[0]["data"]["msg"], "hello table");
}

// Each popup, opened as a person opens it: the topmost of the stack, over everything of its scene, closed by the
// back key and nothing else with it.
struct PopupCase {
    std::vector<std::string> open; // what a person presses
    std::string popup;             // the popup that opens
    std::string beneath;           // a button of the scene under it
    // A case that leaves this out skips the receive step in check().
    eng::Json answer = {};         // the server's answer that shows it (its busy overlay goes with it)
};

eng::Json empty_list(const std::string& code) {
    return {{"en", code}, {"data", eng::Json::array()}};
}

struct EveryPopup : BackKey {
    // Gives the object and not the popup, so that it compares directly with what t.find() returns;
    // null when no popup is open.
    const eng::Object* top() {
        t.world->popups().sync();
        const eng::Popup* p = t.world->popups().top();
        return p ? &p->object() : nullptr;
    }
    // Has to start with no popup open, because the stack's depth decides what should remain after
    // the key. A failed ASSERT leaves only this function, so the caller's loop goes on to its next
    // case.
    void check(const PopupCase& c) {
        SCOPED_TRACE(c.popup);
        for (const auto& path : c.open) {
            t.press(path);
            t.run(0.7);
        }
        if (!c.answer.is_null()) {
            t.socket.receive(c.answer);
            t.run(0.1);
        }
        // The popup it was opened from, when that stays open under it.
        const auto& open_now = t.world->popups().open();
        // Taken before the key changes the stack. With the profile and its edit popup open the
        // size is 2, so index 0, the profile, has to be on top afterwards; a popup opened alone
        // gives null.
        const eng::Object* before = open_now.size() > 1 ? &open_now[open_now.size() - 2]->object() : nullptr;
        const eng::Object* popup = t.find(c.popup);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(top(), popup) << "it opens on top";
        const eng::Object* under = t.find(c.beneath);
        ASSERT_NE(under, nullptr);
        EXPECT_TRUE(under->seen()) << "dimmed, not hidden";
        EXPECT_EQ(t.world->popups().cover(*under, *t.world), popup) << "but out of reach";
        back();
        EXPECT_EQ(top(), before) << "the key closed it and nothing else (the popup it was opened from stays)";
        EXPECT_FALSE(open("Alert"));
        EXPECT_FALSE(t.app.quit_requested());
        // Whatever was opened to reach it is closed too, so that the next case starts at the bare scene.
        while (top())
            back();
    }
};

TEST_F(EveryPopup, AtHomeEachClosesWithTheKeyAndCoversTheScreen) {
    // Edit is reached through the profile, so the button beneath it is the profile's own close
    // button and not one of the home screen.
    const std::vector<PopupCase> cases{
        {{"Private_Table"}, "Private_Table_Screen", "Play_Now"},
        {{"Store"}, "IAP", "Play_Now"},
        {{"Profile_Open"}, "Player_Profile_Menu", "Play_Now"},
        {{"Profile_Open", "Edit"}, "Edit_Popup", "Player_Profile_Menu/Profile_Close"},
        {{"Leaderboard_Open"}, "Leaderboard_Screen", "Play_Now"},
        {{"Friends_Open"}, "Friend_List_Screen", "Play_Now", empty_list("FL")},
        {{"Notifications_Open"}, "Notification_Manager/Screen", "Play_Now", empty_list("NL")},
        {{"Menu_Open"}, "Menu_Setting", "Play_Now"},
        {{"Menu_Open", "History_Open"}, "Chips_History_Manager/Screen", "Play_Now", empty_list("CH")},
    };
    for (const auto& c : cases)
        check(c);
    back();
    EXPECT_TRUE(open("Alert")) << "with nothing open the key asks before quitting";
    EXPECT_EQ(top(), t.find("Alert"));
}

TEST_F(EveryPopup, AtTheTableEachClosesWithTheKeyAndCoversTheBetsAndStandUp) {
    to_table();
    const std::vector<PopupCase> cases{
        {{"Chat"}, "Table_Chat_Manager", "StendUpButton"},
        {{"Menu"}, "Menu_Popup", "StendUpButton"},
        {{"Menu", "Table_Info"}, "Info_Popup", "StendUpButton"},
        {{"Menu", "Leave_Table"}, "Alert_Popup", "StendUpButton"},
        {{"Game_Controller/Player_Manager/1"},
         "Player_Profile_Game",
         "StendUpButton",
         {{"en", "UP"},
          {"data",
           {{"isFriend", "0"},
            {"isBlocked", "0"},
            {"isAccept", "0"},
            {"is_robot", true},
            {"isOtherUserBlock", "0"},
            {"_id", "r1"},
            {"uid", "r1"},
            {"pp", ""},
            {"un", "Robot1"},
            {"chips", 9000},
            {"result", {{"gp", 1}, {"gw", 0}}}}}}},
    };
    for (const auto& c : cases) {
        check(c);
        EXPECT_FALSE(Pop_Up_Manager_Game::Inst->Black_Layer->active());
    }
    // The Leave_Table case was among these, and closing its question must not have left the table.
    EXPECT_EQ(t.world->active_scene(), "Game");
}

TEST_F(EveryPopup, ABonusThatArrivesOverTheResultWaitsForItUnseen) {
    // The result has to be up before the bonus message comes: the test is about a newcomer that
    // finds the screen taken.
    t.find("Win_Loss")->set_active(true);
    t.socket.receive({{"en", "DB"},
                      {"data", eng::Json::array({{{"_id", "d1"}, {"day", 1}, {"amount", 500}, {"amountShare", 0}}})},
                      {"day", 1},
                      {"index", 0}});
    t.run(0.5);
    EXPECT_EQ(top(), t.find("Win_Loss"));
    const eng::Object* bonus = t.find("Daily_Bonus_Manager");
    EXPECT_FALSE(t.find("Daily_Bonus_Manager/Collect")->seen()) << "held, not stacked under or over it";
    // Closing the result is what lets the held bonus through; no second message is sent.
    t.press("Win_Loss/Close");
    t.run(0.5);
    EXPECT_EQ(top(), bonus);
    EXPECT_TRUE(t.find("Daily_Bonus_Manager/Collect")->seen());
    back();
    t.run(0.5);
    EXPECT_EQ(top(), nullptr);
}

TEST(OnOffMark, TheSettingsShowOnUnlessTheirOffMarkIsShown) {
    TestWorld t;
    t.sign_in_to_home(SignInAnswerJson());
    eng::Object* off = t.find("Menu_Setting/S/Sound_Off");
    ASSERT_NE(off, nullptr);
    t.frames(1);
    EXPECT_FALSE(off->active());
    EXPECT_EQ(t.find("Menu_Setting/S/On/Text")->get<eng::Text>()->text, "ON");
    // Changed in the settings without a press, so the mark has to follow the stored value by
    // itself within a frame.
    t.settings.set_int("Sound", 0);
    t.frames(1);
    EXPECT_TRUE(off->active());
    EXPECT_EQ(t.find("Menu_Setting/S/Sound_Off/Text")->get<eng::Text>()->text, "OFF");
}

} // namespace
