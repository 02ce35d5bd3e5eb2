#include "platform/Ui.h"

#include <gtest/gtest.h>

#include "lobby/Menu_UI.h"
#include "table/TableFixture.h"

namespace {

struct BackKey : TableFixture {
    void back(double settle = 0.7) {
        eng::ui::press_back(*t.world);
        t.run(settle);
    }
    bool open(const std::string& path) {
        const eng::Object* o = t.find(path);
        return o && o->shown() && o->scale.x > 0.99f;
    }
    void to_table() { Join(JoinAnswer(Ring(0, {1}), 100)); }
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
    EXPECT_EQ(t.world->active_scene(), "Game");
    EXPECT_EQ(menu_x(), Game_Controller::kMenuShutX);
}

TEST_F(BackKey, AtHomeAnOpenScreenClosesBeforeTheExitQuestionIsAsked) {
    t.press("Tables");
    t.run(0.5);
    if (!t.find("Select_Table_Screen")->active())
        GTEST_SKIP() << "the table list opens only with the server's answer";
    back();
    EXPECT_FALSE(t.find("Select_Table_Screen")->active());
    EXPECT_FALSE(open("Alert"));
    back();
    EXPECT_TRUE(open("Alert")) << "with nothing open the key asks before quitting";
    back();
    EXPECT_FALSE(open("Alert"));
    EXPECT_FALSE(t.app.quit_requested());
}

TEST_F(BackKey, TheSideMenuClosesAndTheNoConnectionPopupKeepsTheKey) {
    t.press("Menu_Open");
    t.run(0.7);
    ASSERT_LT(t.find("Menu_Setting")->position.x, Menu_UI::kMenuClosedX - 1);
    back();
    EXPECT_EQ(t.find("Menu_Setting")->position.x, Menu_UI::kMenuClosedX);
    EXPECT_FALSE(open("Alert"));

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
    field->on_submit(field->text);
    auto gsm = t.socket.sent_with("GSM");
    ASSERT_EQ(gsm.size(), 1u);
    EXPECT_EQ(gsm[0]["data"]["msg"], "hello table");
}

TEST(OnOffMark, TheSettingsShowOnUnlessTheirOffMarkIsShown) {
    TestWorld t;
    t.sign_in_to_home(SignInAnswerJson());
    eng::Object* off = t.find("Menu_Setting/S/Sound_Off");
    ASSERT_NE(off, nullptr);
    t.frames(1);
    EXPECT_FALSE(off->active());
    EXPECT_EQ(t.find("Menu_Setting/S/On/Text")->get<eng::Text>()->text, "ON");
    t.settings.set_int("Sound", 0);
    t.frames(1);
    EXPECT_TRUE(off->active());
    EXPECT_EQ(t.find("Menu_Setting/S/Sound_Off/Text")->get<eng::Text>()->text, "OFF");
}

} // namespace
