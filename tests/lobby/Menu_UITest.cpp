/*
 * Runs the home screen through presses, the back key, server messages and stored settings, and
 * checks what appears, what is sent and what is stored. home() signs in first, with another table
 * catalogue put into the sign-in answer where a test needs one; settings that must hold from the
 * scene's start are written before it. Several tests clear the sent messages before a press, so
 * that earlier traffic does not count. Labels and marks that follow a setting or the slider are
 * read a frame after the change, and sliding or scaling parts after about half a second.
 */
#include "lobby/Menu_UI.h"

#include <gtest/gtest.h>

#include "common/IMGLoader.h"
#include "core/SoundManager.h"
#include "lobby/HomeFixture.h"
#include "lobby/Private_Table_Manager.h"
#include "lobby/Rotate.h"
#include "lobby/Rotation_Constant.h"
#include "net/SocketEventReceiver.h"
#include "platform/Ui.h"

using eng::Json;

namespace {
using HomeScreen = HomeFixture;

// Keeps the rest of the usual sign-in answer and replaces the tables alone, so a test changes the
// catalogue without touching the player's data.
Json catalogue_answer(Json tables) {
    Json answer = SignInAnswerJson();
    answer["gameTableInfo"] = std::move(tables);
    return answer;
}
} // namespace

TEST_F(HomeScreen, TheTableListNumbersTheCatalogueFromOneAndEachRowJoinsItsOwnTable) {
    // The ids run against the list order, so a row that used its number in place of its id would
    // be caught: row 2 must join T3. The boot values come as a number, plain text and grouped
    // text, the forms the list has to accept.
    home("", catalogue_answer(Json::parse(R"([{"_id":"T9","tblname":"Lotus","tblbet_value":10},
        {"_id":"T3","tblname":"Banyan","tblbet_value":"50"},{"_id":"T1","tblname":"Tiger","tblbet_value":"1,000"}])")));
    t.press("Menu_UI/Main_Options/Tables");
    ASSERT_TRUE(shown("Select_Table_Screen"));
    EXPECT_EQ(text("Select_Table_Parent/Select_Table_Pre_1/Name"), "1. Lotus");
    EXPECT_EQ(text("Select_Table_Parent/Select_Table_Pre_2/Name"), "2. Banyan");
    EXPECT_EQ(text("Select_Table_Parent/Select_Table_Pre_3/Name"), "3. Tiger");
    EXPECT_EQ(text("Select_Table_Parent/Select_Table_Pre_3/Boot_Value"), "1,000") << "the boot text unchanged";
    EXPECT_EQ(text("Chips_Select_Table"), "5,000");

    t.socket.sent.clear();
    t.press("Select_Table_Parent/Select_Table_Pre_2/Select_Btn");
    t.press("Select_Table_Parent/Select_Table_Pre_3/Select_Btn");
    auto joins = t.socket.sent_with("JT");
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins[0].dump(), R"({"en":"JT","data":{"user_id":"u1","tt":"TJ","is_private":0,"tbl_id":"T3"}})");
    EXPECT_EQ(joins[1]["data"]["tbl_id"], "T1");
}

TEST_F(HomeScreen, AnEmptyCatalogueGivesAnEmptyListThatStillOpens) {
    home("", catalogue_answer(Json::array()));
    t.press("Tables");
    EXPECT_TRUE(shown("Select_Table_Screen"));
    EXPECT_TRUE(at("Select_Table_Parent").children().empty());
    t.press("Select_Table_Screen/Close");
    EXPECT_FALSE(shown("Select_Table_Screen"));
}

TEST_F(HomeScreen, HomeStartAsksForTheNotificationCountAndShowsThePlayer) {
    home();
    auto nc = t.socket.sent_with("NC");
    ASSERT_EQ(nc.size(), 1u);
    EXPECT_EQ(nc[0].dump(), R"({"en":"NC","data":{"user_id":"u1"}})");
    EXPECT_EQ(text("Profile_Name"), "Guest123");
    EXPECT_EQ(text("Profile_Chips"), "5,000");
    EXPECT_EQ(text("Settng_UID"), "User ID : 1001");
    EXPECT_EQ(at("Profile_Picture").get<IMGLoader>()->URL, "/avatars/1.png");
    EXPECT_FALSE(shown("Notification_Counter")) << "no unread notifications";
    EXPECT_FALSE(shown("Win_Loss"));
}

TEST_F(HomeScreen, PlayNowShowsTheLoaderAndAsksForQuickPlay) {
    home();
    t.socket.sent.clear();
    t.press("Menu_UI/Main_Options/Play_Now");
    EXPECT_TRUE(shown("Menu_UI/Loader"));
    auto joins = t.socket.sent_with("JT");
    ASSERT_EQ(joins.size(), 1u);
    // The tt field tells the three ways to join apart: DJ for quick play with no table named, TJ
    // with a tbl_id from the list, and PJ with a tblvalue and is_private set to 1.
    EXPECT_EQ(joins[0].dump(), R"({"en":"JT","data":{"user_id":"u1","tt":"DJ","is_private":0}})");
    EXPECT_EQ(t.audio.last_clip, 0) << "the click";
}

TEST_F(HomeScreen, ARefusedQuickPlayShowsTheMessageHidesTheLoaderAndStaysHome) {
    home();
    t.press("Play_Now");
    ASSERT_TRUE(shown("Menu_UI/Loader"));
    // The message text carries a pair of quotation marks of its own inside the JSON string; the
    // toast must show it without them.
    t.socket.receive(Json::parse(R"({"en":"JT","Message":"\"No seat for you.\""})"));
    EXPECT_FALSE(shown("Menu_UI/Loader"));
    EXPECT_EQ(toast(), "No seat for you.");
    // A scene change would need frames to happen, so a few are run before checking that the player
    // is still at Home.
    t.frames(3);
    EXPECT_EQ(t.world->active_scene(), "Home");
}

TEST_F(HomeScreen, ThePrivateTableAsksForTheBootValueUnderTheSliderAndCloseResetsIt) {
    home();
    t.press("Private_Table");
    ASSERT_TRUE(shown("Private_Table_Screen"));
    auto& manager = *Private_Table_Manager::Inst;
    ASSERT_GE(manager.Value_List.size(), 3u);
    // The slider's value serves as an index into the list, so its maximum is the size less one: a
    // list of three gives 0 to 2.
    EXPECT_EQ(manager.Sli->max, static_cast<float>(manager.Value_List.size() - 1)) << "slider range = the list";
    t.frames(1);
    EXPECT_EQ(text("Boot_Txt"), manager.Value_List[0]);
    EXPECT_EQ(text("Coin_Txt"), "5,000");

    // Two steps from 0 reach index 2, which is why the list was required to hold at least three
    // values.
    t.press("Boot_Up");
    t.press("Boot_Up");
    t.frames(1);
    EXPECT_EQ(text("Boot_Txt"), manager.Value_List[2]);
    t.socket.sent.clear();
    t.press("Private_Table_Manager/Create");
    auto joins = t.socket.sent_with("JT");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].dump(), R"({"en":"JT","data":{"user_id":"u1","tt":"PJ","tblvalue":")" + manager.Value_List[2] +
                                   R"(","is_private":1}})");

    t.press("Private_Table_Manager/Close");
    EXPECT_FALSE(shown("Private_Table_Screen"));
    EXPECT_EQ(manager.Sli->value(), 0);
}

TEST_F(HomeScreen, ASliderPastTheListAsksForNothing) {
    home();
    t.press("Private_Table");
    auto& manager = *Private_Table_Manager::Inst;
    manager.Value_List.resize(1); // shorter than the slider's range
    // Only the list was cut, not the slider's range, so the slider now points past index 0, the
    // one entry left. Create must then send no join, and the label must go empty instead of
    // reading beyond the list.
    manager.Sli->set_value(3);
    t.socket.sent.clear();
    t.press("Private_Table_Manager/Create");
    EXPECT_TRUE(t.socket.sent_with("JT").empty());
    t.frames(1);
    EXPECT_EQ(text("Boot_Txt"), "");
}

TEST_F(HomeScreen, TheBackKeyOpensAndClosesTheExitPopupAndNoLeavesItClosed) {
    home();
    auto& menu = *Menu_UI::Inst;
    // The popup is opened and closed by its scale, 1 and 0, and is not rebuilt, so this reference
    // serves for the whole test.
    auto& alert = at("Alert");
    EXPECT_EQ(alert.scale.x, 0) << "it rests closed";
    t.world->press_back();
    t.run(0.5);
    EXPECT_TRUE(menu.is_open);
    EXPECT_FLOAT_EQ(alert.scale.x, 1);
    t.world->press_back();
    t.run(0.5);
    EXPECT_FALSE(menu.is_open);
    EXPECT_FLOAT_EQ(alert.scale.x, 0);

    t.world->press_back();
    t.run(0.5);
    // No has to reset is_open as well as shrink the popup. If the flag stayed set, the next back
    // key would count as closing and the player would have to press twice.
    t.press("Alert/No");
    t.run(0.5);
    EXPECT_FALSE(menu.is_open);
    EXPECT_FLOAT_EQ(alert.scale.x, 0);
    t.world->press_back();
    t.run(0.5);
    EXPECT_TRUE(menu.is_open) << "the next back key opens it again";

    EXPECT_FALSE(t.app.quit_requested());
    t.press("Alert/Yes");
    EXPECT_TRUE(t.app.quit_requested());
}

TEST_F(HomeScreen, AFirstStartTurnsSoundAndVibrationOnAndTheMarksFollowTheSettings) {
    home();
    // The fallback of -1 tells a setting that was never written from a stored 0, so this proves
    // that the first start saves its defaults.
    EXPECT_EQ(t.settings.get_int("Sound", -1), 1);
    EXPECT_EQ(t.settings.get_int("Vibration", -1), 1);
    EXPECT_FALSE(t.audio.muted());
    EXPECT_FALSE(shown("Sound_Off"));
    EXPECT_FALSE(shown("Vibration_Off"));

    t.press("Menu_Setting/S");
    t.press("Menu_Setting/V");
    t.frames(1);
    EXPECT_EQ(t.settings.get_int("Sound", -1), 0);
    EXPECT_TRUE(t.audio.muted());
    EXPECT_EQ(t.settings.get_int("Vibration", -1), 0);
    EXPECT_FALSE(SoundManager::Inst->is_Vibration);
    EXPECT_TRUE(shown("Sound_Off"));
    EXPECT_TRUE(shown("Vibration_Off"));

    t.press("Menu_Setting/S");
    t.frames(1);
    EXPECT_EQ(t.settings.get_int("Sound", -1), 1);
    EXPECT_FALSE(t.audio.muted());
    EXPECT_FALSE(shown("Sound_Off"));
}

TEST_F(HomeScreen, AStoredVibrationOfFiveShowsOffAndVTurnsItOn) {
    // Stored before the sign-in so that Home starts with it. Any value other than 1 tested here, 0
    // or 5, shows as off, and the button turns 5 into 1 and not into 0.
    t.settings.set_int("Vibration", 5);
    home();
    EXPECT_EQ(t.settings.get_int("Vibration", -1), 5) << "an unknown value is kept";
    EXPECT_TRUE(shown("Vibration_Off"));
    t.press("Menu_Setting/V");
    t.frames(1);
    EXPECT_EQ(t.settings.get_int("Vibration", -1), 1);
    EXPECT_TRUE(SoundManager::Inst->is_Vibration);
    EXPECT_FALSE(shown("Vibration_Off"));
}

TEST_F(HomeScreen, TheSideMenuSlidesInAndOut) {
    home();
    t.press("Menu_Open");
    t.run(0.6);
    EXPECT_FLOAT_EQ(at("Menu_Setting").position.x, Menu_UI::kMenuOpenX);
    t.press("Menu_Close");
    t.run(0.6);
    EXPECT_FLOAT_EQ(at("Menu_Setting").position.x, Menu_UI::kMenuClosedX);
}

TEST_F(HomeScreen, TheWinLossSummaryShowsOncePerRemovalFromATable) {
    home();
    // The flag is raised by hand, as if the player had just been taken from a table. Loading Home
    // uses it up while showing the summary, so the second load below finds it lowered.
    config().After_Game = true;
    config().Chips_After_Game = -250;
    t.world->load_scene("Home");
    t.frames(3);
    EXPECT_TRUE(shown("Win_Loss"));
    EXPECT_FALSE(config().After_Game);
    t.press("Win_Loss/Close");
    EXPECT_FALSE(shown("Win_Loss"));

    t.world->load_scene("Home");
    t.frames(3);
    EXPECT_FALSE(shown("Win_Loss")) << "the second arrival shows nothing";
}

TEST_F(HomeScreen, TheNotificationBadgeShowsTheUnreadCount) {
    home();
    // The count is held by the receiver and not by the badge, so it is set first and Home is
    // loaded again to show it.
    SocketEventReceiver::Inst->Notification_Counter = 7;
    t.world->load_scene("Home");
    t.frames(3);
    EXPECT_TRUE(shown("Notification_Counter"));
    EXPECT_EQ(text("Notification_Counter/Count"), "7");
}

TEST_F(HomeScreen, SignOutLeavesOnlyAFacebookLogin) {
    home();
    t.press("FB_Btn");
    t.frames(2);
    EXPECT_EQ(t.world->active_scene(), "Home") << "a guest who never used Facebook: nothing happens";
    EXPECT_EQ(t.settings.get_string("isLoginWithSaved"), "GSP");
    EXPECT_EQ(at("FB_Btn").get<eng::Image>()->sprite, Menu_UI::Inst->Login_FB);

    t.settings.set_string("isLoginWithSaved", "FB");
    // The button's picture follows the saved log-in kind, so a frame must pass after the setting
    // changes.
    t.frames(1);
    EXPECT_EQ(at("FB_Btn").get<eng::Image>()->sprite, Menu_UI::Inst->Logout_FB);
    t.press("FB_Btn");
    EXPECT_TRUE(shown("Menu_UI/Loader"));
    // The saved log-in is gone at once, while the move to the Loading scene takes further frames.
    EXPECT_FALSE(t.settings.has("isLoginWithSaved"));
    t.frames(2);
    EXPECT_EQ(t.world->active_scene(), "Loading");
}

TEST_F(HomeScreen, StorePagesOpenTheEscapedPackageAtTheConfiguredStore) {
    t.settings.set_string("Store_Base_URL", "https://store.test/base");
    // The name holds &, = and a space on purpose. Escaped, they become %26, %3D and %20 and stay
    // within the id; left as they are, "&x=1 y" would read as a second query parameter.
    t.settings.set_string("Companion_Package", "com.maker.game&x=1 y");
    home();
    t.press("Lumo_Varki");
    ASSERT_EQ(t.app.opened.size(), 1u);
    EXPECT_EQ(t.app.opened[0], "https://store.test/base/store/apps/details?id=com.maker.game%26x%3D1%20y");

    // Only web addresses are handed to the system.
    t.settings.set_string("Store_Base_URL", "file:///etc/");
    // The address is read again at the press, so the changed setting applies without reloading the
    // scene, and the count of opened pages stays at one.
    t.press("Lumo_Varki");
    EXPECT_EQ(t.app.opened.size(), 1u);
    EXPECT_EQ(t.find("Privacy_Policy"), nullptr) << "no privacy address set: no button";
}

TEST_F(HomeScreen, WithoutAStoreAddressTheCompanionGameHasNoButtonAndTheStoreSaysItSellsNothing) {
    home();
    EXPECT_EQ(t.find("Lumo_Varki"), nullptr) << "the built-in store address is an example that leads nowhere";
    t.press("Store");
    EXPECT_TRUE(shown("IAP/Note"));
    EXPECT_FALSE(at("IAP_Tile_Indi_1/Buy_Now").get<eng::Button>()->interactable);
}

TEST_F(HomeScreen, SpinnersTurnAtTheirSpeed) {
    home();
    auto& root = t.world->scene_root();
    eng::Object& y = t.world->instantiate([](eng::Object& o) { o.add<Rotate>(); }, root, "SpinY");
    eng::Object& z =
        t.world->instantiate([](eng::Object& o) { o.add<Rotation_Constant>().spinSpeed = -90; }, root, "SpinZ");
    // After one second the angle equals the speed: 100 for Rotate as built and -90 for the value
    // set above. The tolerance of 4 leaves room for time advancing in whole frames.
    t.run(1.0);
    EXPECT_NEAR(y.rotation.y, 100, 4);
    EXPECT_NEAR(z.rotation.z, -90, 4);
}
