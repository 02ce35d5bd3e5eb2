/*
 * Plays one long social session between two scripted guests, and for a while a third, against a
 * single local server: friend requests, a table invitation, personal chat, then blocking and
 * unblocking. The helpers move a client between home, table and friends screen, and find seats and
 * friend rows by the player name on display. The test is a chain in which each stage starts from
 * the screens, friendships and unread messages the stage before left behind, so stages cannot be
 * reordered or run alone.
 */
#include <string>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;

namespace {

const std::string kSeats = "Game_Controller/Player_Manager/";
const std::string kProfile = "Game_Controller/Pop_Up_Manager_Game/Player_Profile_Game/";
const std::string kInvite = "Game_Controller/Pop_Up_Manager_Game/Invite_friend_Manager/";
const std::string kFriends = "Menu_UI/Friend_List_Screen/Friend_List_Manager/";
// The trailing slash lets row names be appended directly; row_of cuts it off again to address the
// parent object itself.
const std::string kRows = kFriends + "List_Of_Friends/Friend_List_Parent/";
const std::string kNotes = "Menu_UI/Notification_Manager/Screen/List/Parent/";

// A failed ASSERT here returns from the helper only, as in the other void helpers, so the test
// goes on to its next step.
void arrive_home(Client& c) {
    ASSERT_TRUE(sign_in_as_guest(c));
    ASSERT_TRUE(c.cmd("until-shown Menu_UI/Main_Options 5").ok);
}

void sit_down(Client& c) {
    ASSERT_TRUE(c.cmd("press Play_Now").ok);
    ASSERT_TRUE(c.cmd("until Game 10").ok) << c.log();
    // Reaching the Game scene does not yet count as seated: seat 0, the own seat, must have a name
    // in it.
    ASSERT_TRUE(c.wait_object(
        kSeats + "0/Profile_Name", [](const Json& o) { return !o.value("text", "").empty(); }, 5));
}

// Expects a client at a table and ends at home with the result window closed, so that the next
// press meets the home screen itself.
void leave_table(Client& c) {
    ASSERT_TRUE(c.cmd("press Menu").ok);
    ASSERT_TRUE(c.cmd("press Leave_Table").ok);
    // The question opens with a short scaling: pressed once it is whole, as a person waits for it.
    ASSERT_TRUE(c.wait_object(
        "Game_Controller/Pop_Up_Manager_Game/Alert_Popup",
        [](const Json& o) { return o["scale"][0].get<double>() > 0.99; }, 5));
    ASSERT_TRUE(c.cmd("press Game_Controller/Pop_Up_Manager_Game/Alert_Popup/Yes").ok);
    ASSERT_TRUE(c.cmd("until Home 10").ok) << c.log();
    // Home shows the table's result over everything: a person reads it and closes it first.
    ASSERT_TRUE(c.cmd("until-shown Win_Loss/Close 10").ok) << c.log();
    ASSERT_TRUE(c.cmd("press Win_Loss/Close").ok);
    // A missing "shown" counts as still shown, so only an explicit false ends the wait.
    ASSERT_TRUE(c.wait_object(
        "Win_Loss", [](const Json& o) { return !o.value("shown", true); }, 5));
}

// The seat at which `c` shows the player named `name`, or -1.
int seat_of(Client& c, const std::string& name) {
    // One copy of the state serves both reads, so the own slot and the player list belong to the
    // same moment.
    const Json s = c.state();
    const int own = s["Slot_Number"].get<int>();
    // Seats are slots turned so that the own one is 0. With own slot 3, slot 1 gives (1 - 3 + 5) %
    // 5 = 3; without the + 5 the remainder would be negative.
    for (auto& p : s["Currently_Playing"])
        if (p["U_name"] == name)
            return (p["slot_Number"].get<int>() - own + 5) % 5;
    return -1;
}

// Waits until the object is both shown and carries exactly this text, markup included; text on a
// hidden object does not count.
bool text_is(Client& c, const std::string& path, const std::string& text, double seconds = 5) {
    return c.wait_object(
        path, [&](const Json& o) { return o.value("shown", false) && o.value("text", "") == text; }, seconds);
}

// The friend row of `name` under the friends screen's current tab, "" when there is none.
std::string row_of(Client& c, const std::string& name) {
    for (auto& o : c.dump(kRows.substr(0, kRows.size() - 1))) {
        const std::string path = o["path"].get<std::string>();
        // The size test comes first because size() is unsigned and size() - 5 would wrap on a
        // shorter path. Cutting the 5 characters of "/Name" turns ".../Friend_List_Row_1/Name"
        // into the row's own path, to which callers add a button's name.
        if (o.value("shown", false) && o.value("text", "") == name && path.size() > 5 &&
            path.compare(path.size() - 5, 5, "/Name") == 0)
            return path.substr(0, path.size() - 5);
    }
    return "";
}

// Looks about 25 times for the default 5 s. Only the waits are counted, not the time the lookups
// take, so the real limit is somewhat longer.
bool row_appears(Client& c, const std::string& name, double seconds = 5) {
    for (double t = 0; t < seconds; t += 0.2) {
        if (!row_of(c, name).empty())
            return true;
        c.cmd("wait 0.2");
    }
    return false;
}

// Opens the friends screen and shows the All sub-tab.
void friends_all(Client& c) {
    ASSERT_TRUE(c.cmd("press Friends_Open").ok);
    ASSERT_TRUE(c.cmd("until-shown Menu_UI/Friend_List_Screen 5").ok) << c.log();
    ASSERT_TRUE(c.cmd("wait 0.3").ok);
    ASSERT_TRUE(c.cmd("press " + kFriends + "All").ok);
}

} // namespace

TEST(Social, FriendsInvitationsPersonalChatAndBlockingBetweenTwoPlayers) {
    DevServer server(3);
    ASSERT_TRUE(server.ok());
    Client a(server.base());
    Client b(server.base());
    arrive_home(a);
    arrive_home(b);
    // The names are the key for every later seat and row lookup, so the guests must have different
    // ones.
    const std::string name_a = a.state()["userName"].get<std::string>();
    const std::string name_b = b.state()["userName"].get<std::string>();
    sit_down(a);
    sit_down(b);
    ASSERT_EQ(a.state()["RoomID"], b.state()["RoomID"]) << "Play Now seats the second player with the first";

    // A, and then a third player C, ask B for friendship from B's seat.
    std::string name_c;
    {
        // C lives only in this block: it quits at the end, which makes it the offline friend in
        // the order check that follows.
        Client c(server.base());
        arrive_home(c);
        name_c = c.state()["userName"].get<std::string>();
        sit_down(c);
        for (Client* asker : {&a, &c}) {
            int seat = -1;
            // Above 0 rules out both -1, B not seen yet, and 0, the asker's own seat. The lambda
            // stores the seat it accepted, which is the one pressed next.
            ASSERT_TRUE(asker->wait_state([&](const Json&) { return (seat = seat_of(*asker, name_b)) > 0; }, 5));
            ASSERT_TRUE(asker->cmd("press " + kSeats + std::to_string(seat)).ok);
            // B's name has to be in the profile before Add_Friend is pressed, or the request could
            // go to whoever the window showed earlier.
            ASSERT_TRUE(text_is(*asker, kProfile + "U_Name", name_b)) << asker->log();
            ASSERT_TRUE(text_is(*asker, kProfile + "Add_Friend/Text", "Add Friend"));
            ASSERT_TRUE(asker->cmd("press " + kProfile + "Add_Friend").ok);
            EXPECT_TRUE(text_is(*asker, kProfile + "Add_Friend/Text", "Request Sent"));
            ASSERT_TRUE(asker->cmd("press " + kProfile + "Player_Profile_Game_Close").ok);
        }

        // B accepts both from the requests tab at home, C's first.
        leave_table(b);
        ASSERT_TRUE(b.cmd("press Friends_Open").ok);
        ASSERT_TRUE(b.cmd("until-shown Menu_UI/Friend_List_Screen 5").ok) << b.log();
        ASSERT_TRUE(b.cmd("press " + kFriends + "Requests").ok);
        // The requests stand in the order they were made, A's before C's. Accepting row 2 first is
        // what puts C ahead in the server's list.
        ASSERT_TRUE(text_is(b, kRows + "Friend_Request_Row_1/Name", name_a)) << b.log();
        ASSERT_TRUE(text_is(b, kRows + "Friend_Request_Row_2/Name", name_c)) << b.log();
        ASSERT_TRUE(b.cmd("press " + kRows + "Friend_Request_Row_2/Accept").ok);
        ASSERT_TRUE(b.cmd("press " + kRows + "Friend_Request_Row_1/Accept").ok);
        ASSERT_TRUE(b.cmd("press " + kFriends + "Friends_Close").ok);
        EXPECT_EQ(c.quit(), 0);
    }

    // Under All, B sees A, who is online, before C, who has gone, although the server lists C first.
    ASSERT_TRUE(b.cmd("wait 0.5").ok);
    friends_all(b);
    ASSERT_TRUE(row_appears(b, name_a)) << b.log();
    const std::string row_a = row_of(b, name_a);
    // The exact row numbers prove the order; finding both names would not.
    EXPECT_EQ(row_a, kRows + "Friend_List_Row_1");
    EXPECT_EQ(row_of(b, name_c), kRows + "Friend_List_Row_2");
    EXPECT_EQ(b.object(row_a + "/Online_Offline").value("sprite", ""), "online");
    EXPECT_EQ(b.object(kRows + "Friend_List_Row_2/Online_Offline").value("sprite", ""), "offline");
    EXPECT_TRUE(b.object(row_a + "/Join_Btn").value("interactable", false)) << "A sits at a public table";
    ASSERT_TRUE(b.cmd("press " + kFriends + "Friends_Close").ok);

    // A invites B from an empty seat; B accepts on the home screen and sits at A's table.
    int empty = -1;
    ASSERT_TRUE(a.wait_state(
        [&](const Json&) {
            // Seat 0 is A's own, so the search covers 1 to 4 and stops at the first free one. The
            // "x" default makes a seat without a text field count as taken rather than empty.
            for (int s = 1; s < 5 && empty < 0; ++s)
                if (a.object(kSeats + std::to_string(s) + "/Profile_Name").value("text", "x").empty())
                    empty = s;
            return empty > 0;
        },
        10));
    ASSERT_TRUE(a.cmd("press " + kSeats + std::to_string(empty)).ok);
    ASSERT_TRUE(text_is(a, kInvite + "List/Parent/Invite_Friend_Row_1/Name", name_b)) << a.log();
    ASSERT_TRUE(a.cmd("press " + kInvite + "List/Parent/Invite_Friend_Row_1/Invite_Btn").ok);
    ASSERT_TRUE(b.cmd("until-shown SocketIO/Invited_Popup 10").ok) << b.log();
    EXPECT_EQ(b.object("SocketIO/Invited_Popup/Name").value("text", ""), name_a);
    ASSERT_TRUE(b.cmd("press SocketIO/Invited_Popup/Accept").ok);
    ASSERT_TRUE(b.cmd("until Game 10").ok) << b.log();
    EXPECT_EQ(b.state()["RoomID"], a.state()["RoomID"]);
    EXPECT_TRUE(a.wait_state([&](const Json&) { return seat_of(a, name_b) > 0; }, 5)) << "A sees B sit down";
    // Both go home here, because the friends screen is opened from there.
    leave_table(b);
    leave_table(a);

    // A sees B under All too; A writes to B from the friend row; B reads it in the notifications and answers.
    friends_all(a);
    ASSERT_TRUE(row_appears(a, name_b)) << a.log();
    EXPECT_EQ(a.object(row_of(a, name_b) + "/Online_Offline").value("sprite", ""), "online");
    ASSERT_TRUE(a.cmd("press " + row_of(a, name_b) + "/ChatBtn").ok);
    ASSERT_TRUE(a.cmd("until-shown SocketIO/Personal_Chat 5").ok);
    EXPECT_EQ(a.object("SocketIO/Personal_Chat/U_name").value("text", ""), name_b);
    // The default is true, so a missing field fails the check instead of passing as a disabled
    // button.
    EXPECT_FALSE(a.object("SocketIO/Personal_Chat/Send").value("interactable", true)) << "nothing typed yet";
    // The colour tags belong to the message: B's notification is later compared with the same
    // string, tags included.
    ASSERT_TRUE(a.cmd("type SocketIO/Personal_Chat/S hello <color=red>B</color>").ok);
    // Send is disabled while the field is empty, so the client gets a moment to enable it after
    // the typing.
    ASSERT_TRUE(a.cmd("wait 0.1").ok);
    ASSERT_TRUE(a.cmd("press SocketIO/Personal_Chat/Send").ok);

    ASSERT_TRUE(text_is(b, "Notification_Counter/Count", "1", 10)) << b.log();
    ASSERT_TRUE(b.cmd("press Notifications_Open").ok);
    ASSERT_TRUE(text_is(b, kNotes + "Notification_Row_1/Message", "hello <color=red>B</color>")) << b.log();
    EXPECT_EQ(b.object(kNotes + "Notification_Row_1/U_name").value("text", ""), name_a);
    ASSERT_TRUE(b.cmd("press " + kNotes + "Notification_Row_1/Reply").ok);
    ASSERT_TRUE(b.cmd("until-shown SocketIO/Personal_Chat 5").ok);
    // A count of zero is seen as a hidden counter, not as the text "0".
    EXPECT_TRUE(b.wait_object(
        "Notification_Counter", [](const Json& o) { return !o.value("shown", true); }, 5))
        << "the counter goes to 0 once read";
    ASSERT_TRUE(b.cmd("type SocketIO/Personal_Chat/S hi A").ok);
    ASSERT_TRUE(b.cmd("wait 0.1").ok);
    ASSERT_TRUE(b.cmd("press SocketIO/Personal_Chat/Send").ok);
    EXPECT_TRUE(text_is(a, "Notification_Counter/Count", "1", 10)) << "A has the answer waiting";

    // A blocks B: B leaves the friends and shows under the blocked tab; unblocking brings B back.
    ASSERT_TRUE(a.cmd("press " + row_of(a, name_b) + "/Block_Btn").ok);
    // Absence cannot be polled with row_appears, which returns as soon as a row is there, so a
    // fixed pause is followed by a single look.
    ASSERT_TRUE(a.cmd("wait 0.4").ok);
    EXPECT_EQ(row_of(a, name_b), "");
    ASSERT_TRUE(a.cmd("press " + kFriends + "Blocked").ok);
    ASSERT_TRUE(row_appears(a, name_b));
    // The same button blocks and unblocks; its caption tells which of the two the next press does.
    EXPECT_EQ(a.object(row_of(a, name_b) + "/Block_Btn/Text").value("text", ""), "UNBLOCK");
    ASSERT_TRUE(a.cmd("press " + row_of(a, name_b) + "/Block_Btn").ok);
    // The friends screen is still open, so the way back to All leads through its tabs and not
    // through friends_all, which would press Friends_Open again.
    ASSERT_TRUE(a.cmd("press " + kFriends + "Buddies").ok);
    ASSERT_TRUE(a.cmd("wait 0.5").ok);
    ASSERT_TRUE(a.cmd("press " + kFriends + "All").ok);
    EXPECT_TRUE(row_appears(a, name_b)) << a.log();
}
