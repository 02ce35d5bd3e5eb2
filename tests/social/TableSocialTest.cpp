/*
 * Drives the table's social popups through a simulated socket and checks both what the player sees
 * and what is sent back. A typical test starts from a joined table, feeds in a server event such
 * as UP, FL or IF, lets frames or time pass, presses a control by its object path, then compares
 * the JSON in t.socket.sent. That log keeps growing, so tests clear it just before the press whose
 * message they read with at(0), or read the newest entry with back(). Profiles, friend
 * invitations, personal chat, table invitations and the unread counter are covered.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/SocketEventReceiver.h"
#include "social/Invite_friend_Manager.h"
#include "social/Invited_Popup.h"
#include "social/Personal_Chat.h"
#include "social/Player_Profile_Game.h"
#include "table/Chat_Bubble.h"
#include "table/TableFixture.h"

using eng::Json;

namespace {

// Both prefixes end in a slash so that child names can be appended directly. To reach the popup
// object itself, tests cut that last character off with substr.
const std::string kProfile = "Game_Controller/Pop_Up_Manager_Game/Player_Profile_Game/";
const std::string kInvite = "Game_Controller/Pop_Up_Manager_Game/Invite_friend_Manager/";

// Builds the data of a UP answer. The relation flags are Json rather than strings because the
// tests send them both as text ("2") and as numbers (2). The id fills both "_id" and "uid", so
// messages about this player carry the same value twice.
Json Profile(const std::string& id, const Json& is_friend, const Json& blocked, const Json& accept, bool robot,
             const Json& other_blocks) {
    return {{"isFriend", is_friend},
            {"isBlocked", blocked},
            {"isAccept", accept},
            {"is_robot", robot},
            {"isOtherUserBlock", other_blocks},
            {"_id", id},
            {"uid", id},
            {"pp", "/avatars/" + id + ".png"},
            {"un", "Robot1"},
            {"chips", 9000},
            {"result", {{"gp", 12}, {"gw", 5}}}};
}

struct TableSocial : TableFixture {
    void SetUp() override {
        TableFixture::SetUp();
        Join(JoinAnswer(Ring(0, {1})));
    }
    // A path that does not exist also gives false, so expecting false cannot tell a hidden object
    // from a misspelt path.
    bool Shown(const std::string& path) {
        eng::Object* o = t.find(path);
        return o && o->shown();
    }
    // Taps seat 1 and answers with `profile`.
    void ShowProfile(const Json& profile) {
        // The last one is closed first: the seats lie under it.
        if (Pop_Up_Manager_Game::Inst->PopUp_List[1]->scale.x > 0)
            t.press(kProfile + "Player_Profile_Game_Close");
        // The tap has to come before the answer, and the run after it gives the popup time to
        // open. What is shown follows the answer rather than the seat: the "own seat" case taps
        // seat 1 too, but answers with id u1.
        t.press("Game_Controller/Player_Manager/1");
        Receive("UP", profile);
        t.run(0.4);
    }
    std::string Caption(const std::string& button) { return Text(kProfile + button + "/Text"); }
};

TEST_F(TableSocial, TheProfileButtonsFollowTheRelation) {
    // One row per relation: the answer to feed in, then the expected state of each button.
    // Captions are compared only for buttons expected to be shown, so "" in a hidden one's place
    // is never checked.
    struct Case {
        const char* relation;
        Json profile;
        bool add_shown;
        const char* add_caption; // "" when hidden
        bool add_enabled;
        bool answer_panel, block_shown, chat_shown;
        const char* block_caption;
    };
    // The flags take precedence in ways worth keeping: isAccept "1" leaves a disabled "Request
    // Sent", while 2 swaps the add button for the accept/reject panel. A block from either side
    // hides both add and chat, but the caption turns to "Unblock" only when the player did the
    // blocking. Being a robot changes nothing here.
    const std::vector<Case> cases{
        {"own seat", Profile("u1", "0", "0", "0", false, "0"), false, "", false, false, false, false, ""},
        {"friend", Profile("r1", "1", "0", "0", true, "0"), true, "Remove Friend", true, false, true, true, "Block"},
        {"request sent", Profile("r1", "0", "0", "1", false, "0"), true, "Request Sent", false, false, true, true,
         "Block"},
        {"request received", Profile("r1", "0", "0", 2, false, "0"), false, "", false, true, true, true, "Block"},
        {"blocked", Profile("r1", "0", "1", "0", false, "0"), false, "", false, false, true, false, "Unblock"},
        {"blocked by", Profile("r1", "0", "0", "0", false, 1), false, "", false, false, true, false, "Block"},
        {"robot", Profile("r1", "0", "0", "0", true, "0"), true, "Add Friend", true, false, true, true, "Block"},
    };
    for (const auto& c : cases) {
        ShowProfile(c.profile);
        SCOPED_TRACE(c.relation);
        // The loader must be gone once the answer is handled, or the table would stay covered.
        EXPECT_FALSE(Game_Controller::Inst->Loader->active());
        EXPECT_EQ(Text(kProfile + "Total_Played"), "12");
        EXPECT_EQ(Text(kProfile + "Game_Won"), "5");
        EXPECT_EQ(Shown(kProfile + "Add_Friend"), c.add_shown);
        if (c.add_shown) {
            EXPECT_EQ(Caption("Add_Friend"), c.add_caption);
            EXPECT_EQ(Object(kProfile + "Add_Friend").get<eng::Button>()->interactable, c.add_enabled);
        }
        EXPECT_EQ(Shown(kProfile + "Friend_request"), c.answer_panel);
        EXPECT_EQ(Shown(kProfile + "Block"), c.block_shown);
        EXPECT_EQ(Shown(kProfile + "Chat"), c.chat_shown);
        if (c.block_shown) {
            EXPECT_EQ(Caption("Block"), c.block_caption);
        }
        t.press(kProfile + "Player_Profile_Game_Close");
    }
}

TEST_F(TableSocial, TheProfileActionsSendAtOnceAndChangeTheButtons) {
    ShowProfile(Profile("r1", "0", "0", "0", true, "0"));
    // Drops whatever opening the profile sent, so at(0) below is the message of the button press.
    t.socket.sent.clear();
    t.press(kProfile + "Add_Friend");
    // Checked before any frame runs, which proves that the message leaves during the press itself.
    // The captions are read only after the next frame.
    EXPECT_EQ(
        t.socket.sent.at(0).dump(),
        R"({"en":"SFR","data":{"user_id":"u1","user_uid":"U-1","other_id":"r1","other_uid":"r1","is_robot":true}})");
    t.frames(1);
    EXPECT_EQ(Caption("Add_Friend"), "Request Sent");
    EXPECT_FALSE(Object(kProfile + "Add_Friend").get<eng::Button>()->interactable);

    ShowProfile(Profile("r1", "1", "0", "0", false, "0"));
    t.socket.sent.clear();
    t.press(kProfile + "Add_Friend");
    EXPECT_EQ(t.socket.sent.at(0).value("en", ""), "UF");
    t.frames(1);
    EXPECT_EQ(Caption("Add_Friend"), "Add Friend");

    // Here the pending request arrives as the text "2"; the relation table uses the number 2. Both
    // must bring up the accept/reject panel.
    ShowProfile(Profile("r1", "0", "0", "2", false, "0"));
    t.press(kProfile + "Friend_request/Accept");
    t.frames(1);
    EXPECT_EQ(Caption("Add_Friend"), "Remove Friend");
    // The log is not cleared in this part, so back() picks the answer just sent. IA is 1 for
    // accept and 0 for reject.
    EXPECT_EQ(t.socket.sent.back()["data"]["IA"], 1);
    ShowProfile(Profile("r1", "0", "0", "2", false, "0"));
    t.press(kProfile + "Friend_request/Reject");
    t.frames(1);
    EXPECT_EQ(Caption("Add_Friend"), "Add Friend");
    EXPECT_EQ(t.socket.sent.back()["data"]["IA"], 0);

    // Continues on the profile left open by the reject: the player is neither friend nor blocked,
    // so the first press blocks (BU) and the second, on the same button, unblocks (UBU).
    t.press(kProfile + "Block");
    EXPECT_EQ(t.socket.sent.back().value("en", ""), "BU");
    t.frames(1);
    EXPECT_FALSE(Shown(kProfile + "Chat"));
    EXPECT_FALSE(Shown(kProfile + "Add_Friend"));
    EXPECT_EQ(Caption("Block"), "Unblock");
    t.press(kProfile + "Block");
    EXPECT_EQ(t.socket.sent.back().value("en", ""), "UBU");
    t.frames(1);
    EXPECT_TRUE(Shown(kProfile + "Chat"));

    // Chat: the profile closes at once and the chat popup is addressed to the shown player.
    t.press(kProfile + "Chat");
    // No frame has run since the press, so the zero scale shows that the profile closes without
    // waiting for an animation.
    EXPECT_EQ(Object(kProfile.substr(0, kProfile.size() - 1)).scale, (eng::Vec3{0, 0, 0}));
    ASSERT_TRUE(Shown("Personal_Chat"));
    EXPECT_EQ(Personal_Chat::Inst->ID, "r1");
    EXPECT_EQ(Text("Personal_Chat/U_name"), "Robot1");
}

TEST_F(TableSocial, AProfileAnswerWithoutAFieldShowsWhatWasReadAndFreesTheTable) {
    Json profile = Profile("r1", "0", "0", "0", false, "0");
    // With "chips" missing, reading stops there: the name, read earlier, stays on screen and the
    // chips text is empty.
    profile.erase("chips");
    ShowProfile(profile);
    EXPECT_FALSE(Game_Controller::Inst->Loader->active()) << "the table takes clicks again";
    EXPECT_EQ(Text(kProfile + "U_Name"), "Robot1");
    EXPECT_EQ(Text(kProfile + "Chips"), "");

    Json not_bool = Profile("r1", "0", "0", "0", false, "0");
    // A flag of the wrong type stops the reading earlier than a missing "chips" does. The empty
    // name also shows that "Robot1" from the profile before it was wiped, not left standing.
    not_bool["is_robot"] = "maybe";
    ShowProfile(not_bool);
    EXPECT_FALSE(Game_Controller::Inst->Loader->active());
    EXPECT_EQ(Text(kProfile + "U_Name"), "") << "stopped before the name";
}

TEST_F(TableSocial, TheInvitationListsOnlyFreeOnlineFriendsAndInvitesOne) {
    // An empty socket id means the friend is offline, and a non-empty room id means they already
    // sit at a table.
    auto friend_ = [](const std::string& uid, const std::string& socket, const std::string& room) {
        return Json{{"_id", uid},         {"un", "N" + uid}, {"uid", uid}, {"pp", ""},
                    {"socketId", socket}, {"roomId", room},  {"chips", 1}, {"tId", ""}};
    };
    // Empties seat 1 first, because a tap on a free seat asks for the friend list (FL) instead of
    // a profile.
    Receive("RL", {{"slot", 1}, {"type", "remove"}});
    t.socket.sent.clear();
    t.press("Game_Controller/Player_Manager/1");
    EXPECT_EQ(t.socket.sent.at(0).dump(), R"({"en":"FL","data":{"user_id":"u1","tIds":[],"flt":2}})");
    EXPECT_TRUE(Game_Controller::Inst->Loader->active());
    // Five friends, one for each reason: a and e are offline, b is online but in room R5, d is
    // online but named in "block", and c alone is free to invite. The block list stands beside
    // "data", not inside it.
    t.socket.receive({{"en", "FL"},
                      {"data",
                       {friend_("a", "", ""), friend_("b", "sb", "R5"), friend_("c", "sc", ""), friend_("d", "sd", ""),
                        friend_("e", "", "")}},
                      {"block", {"d"}}});
    t.run(0.4);
    EXPECT_FALSE(Game_Controller::Inst->Loader->active());
    // Turns the list into short strings, name plus "+" if the invite button works and "-" if not,
    // so friend c reads "Nc+". Rows waiting to be destroyed are skipped because they can still be
    // among the children right after a tab change, when no frame has run.
    auto rows = [&] {
        std::vector<std::string> out;
        for (auto& row : Object(kInvite + "List/Parent").children())
            if (!row->destroy_pending())
                out.push_back(row->find("Name")->get<eng::Text>()->text +
                              (row->find("Invite_Btn")->get<eng::Button>()->interactable ? "+" : "-"));
        return out;
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"Nc+"})) << "at a table, blocked or offline: not listed";
    t.press(kInvite + "All_friends");
    // The online friend comes first, then the offline ones with their button disabled. Friends b
    // and d are missing here too, so being at a table or blocked keeps them out of this tab as
    // well.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Nc+", "Na-", "Ne-"}));
    t.press(kInvite + "Offline");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Na-", "Ne-"}));
    t.press(kInvite + "Offline");
    EXPECT_EQ(rows().size(), 2u) << "the selected tab again changes nothing";

    t.press(kInvite + "Online");
    t.socket.sent.clear();
    t.press(kInvite + "List/Parent/Invite_Friend_Row_1/Invite_Btn");
    // "ifsids" carries the friend's socket id "sc", not the user id "c"; the room and boot value
    // are those of the current table.
    EXPECT_EQ(t.socket.sent.at(0).dump(),
              R"({"en":"IF","data":{"user_id":"u1","ifsids":["sc"],"roomId":"R1","bootvalue":100}})");
    t.run(0.2);
    EXPECT_EQ(Object(kInvite.substr(0, kInvite.size() - 1)).scale, (eng::Vec3{0, 0, 0}));
    EXPECT_EQ(Text("Toast/Text"), "Invitation sent.");
    EXPECT_FALSE(Pop_Up_Manager_Game::Inst->Black_Layer->active());
}

TEST_F(TableSocial, APersonalMessageAtTheTableGoesAsATableMessageAndShowsInTheOwnBubble) {
    Personal_Chat::Open("r1", "", "Robot1");
    // The chat is opened directly here, not from a profile, so the dark layer is switched on by
    // hand to let the test see that sending turns it off.
    Pop_Up_Manager_Game::Inst->Black_Layer->set_active(true);
    Personal_Chat::Inst->S->set_text("psst");
    t.frames(1);
    t.socket.sent.clear();
    t.press("Personal_Chat/Send");
    EXPECT_EQ(
        t.socket.sent.at(0).dump(),
        R"({"en":"GSM","data":{"user_id":"u1","roomId":"R1","sender_name":"Guest123","type":1,"msg":"psst","to":"r1"}})");
    // Seat 0 is the player's own. The bubble appears there right after the press, with no answer
    // from the server fed in.
    EXPECT_TRUE(Seat(0)->Chat_Indi->object().active());
    EXPECT_EQ(Seat(0)->Chat_Indi->Message, "psst");
    EXPECT_FALSE(Seat(1)->Chat_Indi->Msg->rich) << "what a player writes is never read as colour tags";
    EXPECT_FALSE(Pop_Up_Manager_Game::Inst->Black_Layer->active());
    EXPECT_FALSE(Shown("Personal_Chat"));
}

TEST_F(TableSocial, AnInvitationShowsInAnySceneAndAcceptingJoinsThatTable) {
    // The fields of an IF event lie at the top level, not under "data". The name carries a colour
    // tag on purpose: it must appear letter for letter, with rich text off.
    t.socket.receive(
        {{"en", "IF"}, {"un", "<color=red>Ann</color>"}, {"pp", "/a.png"}, {"roomId", "R42"}, {"bootvalue", 500}});
    t.frames(1);
    ASSERT_TRUE(Shown("Invited_Popup"));
    EXPECT_EQ(Text("Invited_Popup/Name"), "<color=red>Ann</color>");
    EXPECT_FALSE(Object("Invited_Popup/Name").get<eng::Text>()->rich);
    EXPECT_EQ(Text("Invited_Popup/Boot_Value"), "500");
    t.socket.sent.clear();
    t.press("Invited_Popup/Accept");
    EXPECT_EQ(t.socket.sent.at(0).dump(), R"({"en":"JFT","data":{"user_id":"u1","roomId":"R42"}})");
    EXPECT_FALSE(Shown("Invited_Popup"));
}

// Each invitation shows only its own fields: one without a room neither shows nor joins the one before it.
TEST_F(TableSocial, AnInvitationWithoutARoomKeepsNothingOfTheOneBeforeAndJoinsNothing) {
    // Bruno's invitation fills the room and boot value first, so that anything left over would
    // show up in Carla's, which has neither.
    t.socket.receive({{"en", "IF"}, {"un", "Bruno"}, {"pp", "/b.png"}, {"roomId", "room9"}, {"bootvalue", 500}});
    t.frames(1);
    t.press("Invited_Popup/Reject");
    t.socket.receive({{"en", "IF"}, {"un", "Carla"}, {"pp", "/c.png"}});
    t.frames(1);
    ASSERT_TRUE(Shown("Invited_Popup"));
    EXPECT_EQ(Text("Invited_Popup/Name"), "Carla");
    EXPECT_EQ(Text("Invited_Popup/Boot_Value"), "") << "not Bruno's boot value";
    t.socket.sent.clear();
    t.press("Invited_Popup/Accept");
    // Accepting without a room sends no JFT; the player gets the toast and the popup still closes.
    EXPECT_TRUE(t.socket.sent_with("JFT").empty());
    EXPECT_EQ(Text("Toast/Text"), Invited_Popup::kNoRoom);
    EXPECT_FALSE(Shown("Invited_Popup"));
}

// Invitations that come together are shown one after the other, never one over another; one that comes while
// another popup is open waits until it is closed.
TEST_F(TableSocial, InvitationsThatComeTogetherWaitTheirTurn) {
    ShowProfile(Profile("r1", "0", "0", "0", true, "0"));
    auto invite = [this](const char* name, const char* room) {
        t.socket.receive({{"en", "IF"}, {"un", name}, {"pp", "/p.png"}, {"roomId", room}, {"bootvalue", 500}});
    };
    // Four invitations arrive before a single frame runs. Carla and Dana share room R3, which
    // matters at the end of the test.
    invite("Ann", "R1");
    invite("Bruno", "R2");
    invite("Carla", "R3");
    invite("Dana", "R3");
    t.frames(1);
    ASSERT_TRUE(Shown("Invited_Popup"));
    // shown() and seen() differ here: the popup is already active, yet stays out of sight until
    // the profile closes.
    EXPECT_FALSE(Object("Invited_Popup").seen()) << "held while the profile is open";
    t.press(kProfile + "Player_Profile_Game_Close");
    t.run(0.4);
    ASSERT_TRUE(Object("Invited_Popup").seen());
    EXPECT_EQ(Text("Invited_Popup/Name"), "Ann");
    t.press("Invited_Popup/Reject");
    t.frames(1);
    ASSERT_TRUE(Object("Invited_Popup").seen()) << "the next one, whole";
    EXPECT_EQ(Text("Invited_Popup/Name"), "Bruno");
    t.socket.sent.clear();
    t.press("Invited_Popup/Accept");
    // Rejecting Ann only moves the queue on, while accepting Bruno sends his room, R2. Carla still
    // gets her turn afterwards, since her room is a different one.
    EXPECT_EQ(t.socket.sent.at(0).dump(), R"({"en":"JFT","data":{"user_id":"u1","roomId":"R2"}})");
    t.frames(1);
    EXPECT_EQ(Text("Invited_Popup/Name"), "Carla");
    EXPECT_EQ(Text("Invited_Popup/Boot_Value"), "500");
    t.press("Invited_Popup/Accept");
    // Index 1, because the log was last cleared before Bruno's accept and his JFT still holds
    // index 0.
    EXPECT_EQ(t.socket.sent.at(1).dump(), R"({"en":"JFT","data":{"user_id":"u1","roomId":"R3"}})");
    t.frames(1);
    EXPECT_FALSE(Shown("Invited_Popup")) << "Dana's to the same table went with it";
}

// A profile answer cut short before the player's ids leaves every action disabled; none can send an empty id.
TEST_F(TableSocial, AProfileWithoutThePlayersIdsOffersNoAction) {
    // Each row removes one field from an otherwise whole answer. "_id" is tried twice, the second
    // time with a friend request pending, so that the accept and reject buttons are covered as
    // well.
    const struct {
        const char* missing;
        const char* accept; // "isAccept": "2" shows the answer to a friend request
    } cases[] = {{"_id", "0"}, {"uid", "0"}, {"isFriend", "0"}, {"_id", "2"}};
    for (const auto& c : cases) {
        Json profile = Profile("r1", "0", "0", c.accept, false, "0");
        profile.erase(c.missing);
        ShowProfile(profile);
        EXPECT_FALSE(Game_Controller::Inst->Loader->active()) << c.missing;
        t.frames(1);
        for (const char* action : {"Add_Friend", "Block", "Chat", "Friend_request/Accept", "Friend_request/Reject"})
            if (Shown(kProfile + action)) {
                EXPECT_FALSE(Object(kProfile + action).get<eng::Button>()->interactable) << c.missing << " " << action;
            }
        t.socket.sent.clear();
        // Calls the handlers directly, past the disabled buttons, so the handlers themselves must
        // refuse to send while the ids are unknown.
        auto& p = *Player_Profile_Game::Inst;
        p.On_Clk_Add();
        p.On_Block();
        p.On_Clk_Accept_Reject("Accept");
        EXPECT_TRUE(t.socket.sent.empty())
            << c.missing << ": " << (t.socket.sent.empty() ? "" : t.socket.sent[0].dump());
        p.On_Close();
    }
    // A whole answer after it makes them live again.
    ShowProfile(Profile("r1", "0", "0", "0", false, "0"));
    t.frames(1);
    EXPECT_TRUE(Object(kProfile + "Add_Friend").get<eng::Button>()->interactable);
    EXPECT_TRUE(Object(kProfile + "Block").get<eng::Button>()->interactable);
}

} // namespace

TEST_F(TableSocial, AnUnreadCountAtTheTableIsKeptForTheHomeScreen) {
    t.socket.receive({{"en", "NC"}, {"urmsg", 4}});
    t.frames(1);
    // The count is held by the socket receiver, not by an object of the table scene, so it can
    // outlast the change of scene below.
    EXPECT_EQ(SocketEventReceiver::Inst->Notification_Counter, 4);
    // Removing seat 0, the player's own, leads back to the Home scene. The wait is bounded, and
    // ASSERT ends the test if Home never becomes active, since the checks after it need that
    // scene.
    Receive("RL", {{"slot", 0}, {"type", "remove"}, {"chips", 0}});
    ASSERT_TRUE(t.run_until([&] { return t.world->active_scene() == "Home"; }, 2));
    t.frames(2);
    EXPECT_TRUE(Shown("Notification_Counter"));
    EXPECT_EQ(Text("Notification_Counter/Count"), "4");
}
