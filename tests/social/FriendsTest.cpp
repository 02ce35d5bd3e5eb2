/*
 * Drives the friends screen with its tabs, the personal chat and the notification list the way a
 * player and a server would: a test presses widgets by path, hands in server events, and checks
 * both the exact JSON sent and what the widgets show. The FL answer fills a list in memory from
 * which the All and Blocked tabs are built, while the Requests tab asks the server with LFR. Rows
 * are destroyed at the end of a frame or after a short delay, so a test has to run frames before
 * it counts them. Clearing the sent messages before a step leaves just that step's own to check.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lobby/HomeFixture.h"
#include "net/SocketEventReceiver.h"
#include "platform/Log.h"
#include "platform/RowList.h"
#include "platform/Widgets.h"
#include "social/Friend_List_Manager.h"
#include "social/Personal_Chat.h"

using eng::Json;

namespace {

const std::string kScreen = "Menu_UI/Friend_List_Screen/Friend_List_Manager/";
const std::string kRows = kScreen + "List_Of_Friends/Friend_List_Parent/";
// The same path without its trailing slash, since this one names the container itself and not a
// child of it.
const std::string kList = kRows.substr(0, kRows.size() - 1);
// Row widgets a list of any length holds: those in its view and a margin of two rows each side.
constexpr std::size_t kMostBuilt = 12;

// A friend as the FL answer carries it. An empty socket means offline, a non-empty room means
// seated at a table, and tbl_type "1" marks that table as private. The uid also serves as _id, so
// these tests cannot tell other_id from other_uid.
Json Friend(const std::string& uid, const std::string& name, const std::string& socket, const std::string& room,
            const std::string& tbl_type = "0", const std::string& tid = "") {
    return {{"_id", uid},          {"un", name},     {"uid", uid},   {"pp", "/avatars/" + uid + ".png"},
            {"socketId", socket},  {"roomId", room}, {"chips", 700}, {"tId", tid},
            {"tbl_type", tbl_type}};
}

struct Friends : HomeFixture {
    void SetUp() override { home(); }

    // Hands in one server event and runs a frame so that the widgets catch up. Members of extra go
    // beside en and data at the top level, which is where the block list of an FL answer belongs;
    // a member named en or data there would replace the event's own.
    void Receive(const std::string& code, const Json& data, Json extra = Json::object()) {
        Json e = {{"en", code}, {"data", data}};
        for (auto& [k, v] : extra.items())
            e[k] = v;
        t.socket.receive(e);
        t.frames(1);
    }
    // The shown rows under the friend container, by name label, in order.
    std::vector<std::string> Rows() {
        std::vector<std::string> names;
        // A row stays among the children until the end of the frame in which it was destroyed, so
        // without this check the rows of the previous tab would be counted too.
        for (auto& row : at(kRows.substr(0, kRows.size() - 1)).children())
            if (!row->destroy_pending())
                if (auto* name = row->find("Name"))
                    names.push_back(name->get<eng::Text>()->text);
        return names;
    }
    eng::Button* Button(const std::string& path) { return at(path).get<eng::Button>(); }
    // The friend list's items (the rows hold only those in view).
    const eng::RowList& List() {
        // Returned by reference when the container has no list, so it has to outlive the call. It
        // reads as a list of size 0.
        static const eng::RowList none;
        auto* list = at(kList).get<eng::RowList>();
        return list ? *list : none;
    }
    // The four friends of the list answers below, one of them blocked.
    void OpenWithFriends() {
        // The answers cover one friend of each sort: f1 offline, f2 at public table R7, f3 online
        // but not seated, f4 at private table R9, and f5 on the block list. The button is pressed
        // first, as the screen opens when an answer to it arrives.
        t.press("Friends_Open");
        Receive("FL",
                {Friend("f1", "Offline Olga", "", ""), Friend("f2", "Table Tariq", "s2", "R7"),
                 Friend("f3", "Idle <color=red>Ida</color>", "s3", ""), Friend("f4", "Private Pia", "s4", "R9", "1"),
                 Friend("f5", "Blocked Bo", "s5", "")},
                {{"block", {"f5"}}});
    }
};

TEST_F(Friends, AGuestAsksWithoutFacebookIdsAndSeesTheLoginButtonUntilAll) {
    t.socket.sent.clear();
    t.press("Friends_Open");
    ASSERT_EQ(t.socket.sent.size(), 1u);
    // A guest has no Facebook friends to name, so tIds is empty and flt is 1; a Facebook player's
    // request below carries flt 2.
    EXPECT_EQ(t.socket.sent[0].dump(), R"({"en":"FL","data":{"user_id":"u1","user_uid":"U-1","tIds":[],"flt":1}})");
    EXPECT_TRUE(shown("Menu_UI/Loader"));
    EXPECT_FALSE(shown("Menu_UI/Friend_List_Screen")) << "shown when the answer arrives";

    // Presses the button once more and then delivers the answer.
    OpenWithFriends();
    EXPECT_TRUE(shown("Menu_UI/Friend_List_Screen"));
    EXPECT_FALSE(shown("Menu_UI/Loader"));
    EXPECT_TRUE(Rows().empty()) << "the answer shows on the Facebook sub-tab";
    EXPECT_TRUE(shown(kScreen + "Login_Btn"));
    EXPECT_FALSE(shown(kScreen + "List_Of_Friends/Empty_Text")) << "the sign-in button says it instead";

    t.press(kScreen + "All");
    t.frames(1);
    EXPECT_FALSE(shown(kScreen + "Login_Btn"));
    // Online first, each group in answer order; the blocked friend is left out.
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"Table Tariq", "Idle <color=red>Ida</color>", "Private Pia", "Offline Olga"}));
    // Another player's name is shown as written, never read as colour tags.
    EXPECT_FALSE(at(kRows + "Friend_List_Row_2/Name").get<eng::Text>()->rich);
    // Join only a friend at a public table.
    const std::vector<bool> joinable{true, false, false, false};
    // Row names count from 1 and the vector from 0. Row 1 is f2 at a public table; row 2 has no
    // room, row 3 sits at a private table, and row 4 is offline without a room.
    for (size_t i = 0; i < joinable.size(); ++i)
        EXPECT_EQ(Button(kRows + "Friend_List_Row_" + std::to_string(i + 1) + "/Join_Btn")->interactable, joinable[i])
            << i;
    EXPECT_EQ(at(kRows + "Friend_List_Row_1/Online_Offline").get<eng::Image>()->sprite, "online");
    EXPECT_EQ(at(kRows + "Friend_List_Row_4/Online_Offline").get<eng::Image>()->sprite, "offline");

    t.socket.sent.clear();
    // The room id sent is the friend's own, R7 from the list answer, and not one the player is in.
    t.press(kRows + "Friend_List_Row_1/Join_Btn");
    EXPECT_EQ(t.socket.sent.at(0).dump(), R"({"en":"JFT","data":{"user_id":"u1","roomId":"R7"}})");
}

TEST_F(Friends, EveryEmptyListSaysSo) {
    const std::string empty = kScreen + "List_Of_Friends/Empty_Text";
    t.press("Friends_Open");
    // One empty answer serves both tabs in the loop, as they are built from the list in memory.
    // The Requests tab needs an answer of its own.
    Receive("FL", Json::array());
    struct Case {
        const char* tab;
        const char* says;
    };
    for (const Case& c : {Case{"All", "No friends yet"}, Case{"Blocked", "No blocked players"}}) {
        t.press(kScreen + c.tab);
        t.frames(1);
        EXPECT_TRUE(shown(empty)) << c.tab;
        EXPECT_EQ(text(empty), c.says);
    }
    t.press(kScreen + "Requests");
    Receive("LFR", Json::array());
    EXPECT_EQ(text(empty), "No friend requests");
    EXPECT_TRUE(shown(empty));
    Receive("LFR",
            Json::array(
                {{{"_id", "q1"}, {"un", "Asking Ann"}, {"uid", "Q1"}, {"pp", ""}, {"socketId", "s9"}, {"chips", 10}}}));
    EXPECT_FALSE(shown(empty)) << "a row to show: nothing to say";
}

TEST_F(Friends, BlockingMovesAFriendToTheBlockedTabAndUnblockingBringsItBack) {
    OpenWithFriends();
    t.press(kScreen + "All");
    t.frames(1);
    t.socket.sent.clear();
    // Row 2 is f3: the offline f1 has moved to the end, and f2 comes first.
    t.press(kRows + "Friend_List_Row_2/Block_Btn");
    EXPECT_EQ(t.socket.sent.at(0).dump(),
              R"({"en":"BU","data":{"user_id":"u1","user_uid":"U-1","other_id":"f3","other_uid":"f3"}})");
    // Longer than the 0.2 s a row stays after its button is pressed, so one of the four rows is
    // gone.
    t.run(0.3);
    EXPECT_EQ(Rows().size(), 3u) << "the row goes 0.2 s later";

    t.socket.sent.clear();
    t.press(kScreen + "Blocked");
    t.frames(1); // the rows of the last tab go at the end of the frame
    EXPECT_TRUE(t.socket.sent.empty()) << "the blocked tab is built from what is in memory";
    // The blocked tab keeps the order of the list answer, so f3 comes before f5 though it was
    // blocked later.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Idle <color=red>Ida</color>", "Blocked Bo"}));
    EXPECT_FALSE(Button(kRows + "Friend_List_Row_1/ChatBtn")->interactable);
    EXPECT_EQ(at(kRows + "Friend_List_Row_1/Block_Btn/Text").get<eng::Text>()->text, "UNBLOCK");
    t.frames(1);
    EXPECT_FALSE(shown(kScreen + "All")) << "no sub-tabs away from the friends tab";

    t.press(kRows + "Friend_List_Row_1/Block_Btn");
    EXPECT_EQ(t.socket.sent.at(0).value("en", ""), "UBU");
    t.run(0.3);
    // Cleared after the unblock message, so that the FL counted below can come from the tab press
    // alone.
    t.socket.sent.clear();
    t.press(kScreen + "Buddies");
    EXPECT_EQ(t.socket.sent_with("FL").size(), 1u) << "the friends tab asks the server again";
    EXPECT_EQ(Friend_List_Manager::Inst->Upper_Counter, 1);
}

TEST_F(Friends, TheRequestsTabAsksOnceAndItsRowsAnswer) {
    OpenWithFriends();
    t.socket.sent.clear();
    t.press(kScreen + "Requests");
    // The second press comes before an answer has arrived, and it must not send a second request.
    t.press(kScreen + "Requests");
    ASSERT_EQ(t.socket.sent.size(), 1u);
    EXPECT_EQ(t.socket.sent[0].dump(), R"({"en":"LFR","data":{"user_id":"u1"}})");
    // The rows of the friends tab are gone at once, without waiting for the requests.
    EXPECT_TRUE(Rows().empty());

    const Json request = {{"_id", "q1"},      {"un", "Asking Ann"}, {"uid", "q1"}, {"pp", "/avatars/q1.png"},
                          {"socketId", "sq"}, {"chips", 50}};
    Receive("LFR", Json::array({request}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Asking Ann"}));
    t.socket.sent.clear();
    t.press(kRows + "Friend_Request_Row_1/Accept");
    EXPECT_EQ(t.socket.sent.at(0).dump(),
              R"({"en":"AFR","data":{"user_id":"u1","user_uid":"U-1","other_id":"q1","other_uid":"q1","IA":1}})");
    t.run(0.3);
    EXPECT_TRUE(Rows().empty());

    // An answer that arrives after a tab change adds its rows below that tab's rows.
    t.press(kScreen + "Blocked");
    // Runs the frame in which the blocked tab's rows are built before the late answer arrives,
    // which fixes the order expected below.
    t.frames(1);
    Receive("LFR", Json::array({request}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blocked Bo", "Asking Ann"}));
}

// The server pushes nothing when a request arrives: a list that holds one the last list did not is told.
TEST_F(Friends, ARequestNewSinceTheLastListIsToasted) {
    OpenWithFriends();
    t.press(kScreen + "Requests");
    auto request = [](const std::string& id) {
        return Json{{"_id", id},        {"un", "Asker"}, {"uid", id}, {"pp", "/avatars/q.png"},
                    {"socketId", "sq"}, {"chips", 50}};
    };
    // Gives an empty string when the toast does not exist or is hidden, so that "" in the table
    // means that no toast is showing.
    auto toast = [this] {
        eng::Object* o = t.find("Toast/Text");
        return o && o->shown() ? o->get<eng::Text>()->text : std::string();
    };
    // Each list is compared with the one just before it. In the fourth step q1 is already known
    // while q2 and q3 are new, which makes two; in the fifth q3 was in the previous list, so
    // nothing is said.
    const struct {
        Json list;
        std::string toast;
    } steps[] = {
        {Json::array(), ""},
        {Json::array({request("q1")}), "You have a new friend request."},
        {Json::array({request("q1")}), ""},
        {Json::array({request("q2"), request("q1"), request("q3")}), "You have 2 new friend requests."},
        {Json::array({request("q3")}), ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.list.dump());
        Receive("LFR", step.list);
        EXPECT_EQ(toast(), step.toast);
        // Long enough for a toast to go away, or the next step would find the old one still
        // showing.
        t.run(3);
    }
}

// A request row is built only whole and with the sender's ids: no Accept can send an empty "other_uid".
TEST_F(Friends, ARequestWithoutTheSendersIdsBuildsNoRow) {
    OpenWithFriends();
    t.press(kScreen + "Requests");
    t.frames(1);
    auto request = [](const std::string& id, const std::string& name) {
        return Json{{"_id", id},        {"un", name}, {"uid", id}, {"pp", "/avatars/q.png"},
                    {"socketId", "sq"}, {"chips", 50}};
    };
    // Three ways to lack an id: the uid missing altogether, the uid empty, and the _id empty.
    // Empty ids cost just their own row, whereas a missing member ends the reading of the list.
    Json no_uid = request("q2", "No Uid");
    no_uid.erase("uid");
    Json empty_uid = request("q3", "Empty Uid");
    empty_uid["uid"] = "";
    Json empty_id = request("", "Empty Id");
    empty_id["uid"] = "q4";
    // The order matters: the two entries with empty ids come before the one without a uid, so they
    // are really examined, and After comes behind it to show that reading has stopped.
    Receive("LFR", Json::array({request("q1", "Asking Ann"), empty_uid, empty_id, no_uid, request("q5", "After")}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Asking Ann"})) << "the missing member stops the list there";
    t.socket.sent.clear();
    t.press(kRows + "Friend_Request_Row_1/Accept");
    EXPECT_EQ(t.socket.sent.at(0)["data"]["other_uid"], "q1");
}

// A huge answer lists at most the cap of items, whatever the server sends, and builds only the rows in view.
TEST_F(Friends, AHugeRequestListKeepsTheCappedItemsAndBuildsTheRowsInView) {
    OpenWithFriends();
    t.press(kScreen + "Requests");
    t.frames(1);
    Json requests = Json::array();
    for (int i = 0; i < 100000; ++i) {
        const std::string id = "q" + std::to_string(i);
        requests.push_back({{"_id", id},
                            {"un", "Asker " + id},
                            {"uid", id},
                            {"pp", "/avatars/q.png"},
                            {"socketId", ""},
                            {"chips", 5}});
    }
    // Both counters are running totals that earlier work has already raised, so the checks below
    // use the difference from these values.
    const std::size_t placed = eng::rows_placed();
    const long lines = eng::Log::lines_written();
    Receive("LFR", requests);
    // The list is cut to the cap, which is a limit on items; the number of row widgets is bounded
    // separately by kMostBuilt.
    EXPECT_EQ(List().size(), eng::kMaxRows);
    const auto rows = Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.size(), kMostBuilt);
    EXPECT_EQ(rows.front(), "Asker q0");
    EXPECT_EQ(eng::rows_placed() - placed, rows.size()) << "each row in view filled once";
    EXPECT_GT(eng::Log::lines_written(), lines) << "the items left out are logged";

    // A later answer appends below the full list: nothing more is listed.
    Receive("LFR", Json::array({requests[0]}));
    EXPECT_EQ(List().size(), eng::kMaxRows);
    // The distance is far beyond the list's length, so the scroll ends at the last item.
    eng::scroll_by(*eng::enclosing_list(at(kList)), 1e9f);
    const std::string last = "Friend_Request_Row_" + std::to_string(eng::kMaxRows);
    ASSERT_TRUE(t.find(kRows + last)) << "the end of the list shows its last item";
    // Row names count from 1 and the ids from 0, hence the minus one. It also shows that the later
    // answer did not replace the last item.
    EXPECT_EQ(text(kRows + last + "/Name"), "Asker q" + std::to_string(eng::kMaxRows - 1));
}

TEST_F(Friends, AHugeFriendListWithAsManyBlockIdsListsTheCappedItems) {
    t.press("Friends_Open");
    Json friends = Json::array(), blocks = Json::array();
    for (int i = 0; i < 100000; ++i) {
        const std::string uid = "f" + std::to_string(i);
        friends.push_back(Friend(uid, (i % 2 ? "Blocked " : "Friend ") + uid, "s", ""));
        // Half of the 100,000 ids match a friend and half match none. Comparing each friend with
        // each id would take up to ten thousand million steps, so the size also shows up a slow
        // lookup.
        blocks.push_back(i % 2 ? uid : "gone" + std::to_string(i)); // every other friend, and ids of no friend
    }
    Receive("FL", friends, {{"block", blocks}});
    const auto& list = Friend_List_Manager::Inst->Friend_List;
    // The cap applies to what a tab lists, not to the friends held in memory.
    ASSERT_EQ(list.size(), 100000u);
    EXPECT_FALSE(list[0].Is_Block);
    EXPECT_TRUE(list[1].Is_Block);
    EXPECT_TRUE(list[99999].Is_Block);

    t.press(kScreen + "All");
    t.frames(1);
    EXPECT_EQ(List().size(), eng::kMaxRows);
    auto rows = Rows();
    EXPECT_LE(rows.size(), kMostBuilt);
    // Index 1 is f2 because f1 is blocked and skipped; index 0 is f0.
    EXPECT_EQ(rows.at(1), "Friend f2") << "the blocked are left out";
    t.press(kScreen + "Blocked");
    t.frames(1);
    EXPECT_EQ(List().size(), eng::kMaxRows);
    rows = Rows();
    EXPECT_LE(rows.size(), kMostBuilt);
    EXPECT_EQ(rows.at(0), "Blocked f1");

    // Closing lets go of the rows and of the friends they showed.
    t.press("Friends_Close");
    t.frames(1);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(List().size(), 0u);
    // A capacity of 0 means that the memory itself was given back, as clearing a vector alone
    // keeps its buffer.
    EXPECT_EQ(Friend_List_Manager::Inst->Friend_List.capacity(), 0u);
}

// 5,000 friends on the All tab: a row widget only for what is in view, and the end of the list shows the last friend.
TEST_F(Friends, FiveThousandFriendsBuildOnlyTheRowsInViewAndTheEndShowsTheLast) {
    t.press("Friends_Open");
    Json friends = Json::array();
    for (int i = 1; i <= 5000; ++i)
        friends.push_back(Friend("f" + std::to_string(i), "Friend " + std::to_string(i), "", ""));
    // None of these friends has a socket, so there is no online group to move ahead and the rows
    // keep the order of the answer.
    Receive("FL", friends);
    t.press(kScreen + "All");
    t.frames(1);
    EXPECT_EQ(List().size(), 5000u);
    EXPECT_LE(Rows().size(), kMostBuilt);
    EXPECT_EQ(Rows().front(), "Friend 1");

    eng::scroll_by(*eng::enclosing_list(at(kList)), 1e9f);
    t.frames(1);
    EXPECT_LE(Rows().size(), kMostBuilt) << "rows were rebound, not added";
    // Rows are named after their item and not after the widget that shows it, so number 5000
    // exists even though few widgets were built.
    ASSERT_TRUE(t.find(kRows + "Friend_List_Row_5000"));
    EXPECT_TRUE(at(kRows + "Friend_List_Row_5000").seen());
    EXPECT_EQ(text(kRows + "Friend_List_Row_5000/Name"), "Friend 5000");
    t.socket.sent.clear();
    t.press(kRows + "Friend_List_Row_5000/Block_Btn");
    // A rebound widget that still held its earlier friend would block the wrong player here.
    EXPECT_EQ(t.socket.sent.at(0)["data"]["other_id"], "f5000") << "the recycled row acts for its friend";
    t.run(0.3);
    // The last item is gone, so the view has to settle on the new end, row 4999.
    EXPECT_EQ(List().size(), 4999u);
    EXPECT_EQ(text(kRows + "Friend_List_Row_4999/Name"), "Friend 4999");
}

// The friends screen's log-in invitation signs a guest in with Facebook, whatever the settings say.
TEST_F(Friends, TheLoginButtonStartsTheFacebookSignIn) {
    // A precondition of the test: the player must be a guest, since the button is the invitation
    // to log in.
    ASSERT_EQ(t.settings.get_int("Facebook_Logged", 0), 0);
    OpenWithFriends();
    ASSERT_TRUE(shown(kScreen + "Login_Btn"));
    t.press(kScreen + "Login_Btn");
    EXPECT_EQ(t.facebook.pending_logins.size(), 1u) << "the log-in dialog opened";
}

TEST_F(Friends, AFacebookPlayerSendsTheGraphFriendIdsAndABadGraphAnswerAsksWithoutThem) {
    t.settings.set_string("isLoginWithSaved", "FB");
    t.facebook.logged_in = true;
    t.socket.sent.clear();
    t.press("Friends_Open");
    // Nothing goes to the game server yet: the friend ids have to come from the Graph answer
    // first, and FL is sent once it arrives.
    ASSERT_EQ(t.facebook.requests.size(), 1u);
    EXPECT_EQ(t.facebook.requests[0].first, "/me/friends");
    eng::FacebookResult answer;
    // The second entry has no id. It is passed on as an empty string instead of being dropped,
    // which gives ["7",""] below.
    answer.raw = R"({"data":[{"id":"7","name":"A"},{"name":"no id"}],"paging":{"next":"x"}})";
    ASSERT_TRUE(t.facebook.answer("/me/friends", answer));
    ASSERT_EQ(t.socket.sent.size(), 1u);
    EXPECT_EQ(t.socket.sent[0].dump(),
              R"({"en":"FL","data":{"user_id":"u1","user_uid":"U-1","tIds":["7",""],"flt":2}})");

    // A Graph answer that cannot be read asks for the list without Facebook friends: the screen still opens.
    for (const char* raw : {R"({"data":{}})", R"([1])", R"({"data":[1]})", "not json"}) {
        t.socket.sent.clear();
        t.press("Friends_Open");
        answer.raw = raw;
        ASSERT_TRUE(t.facebook.answer("/me/friends", answer)) << raw;
        ASSERT_EQ(t.socket.sent.size(), 1u) << raw;
        EXPECT_EQ(t.socket.sent[0]["data"]["tIds"], eng::Json::array()) << raw;
        EXPECT_TRUE(shown("Menu_UI/Loader")) << "the busy overlay waits for the list";
    }
}

TEST_F(Friends, AMissingFieldStopsTheListAfterTheScreenIsShown) {
    t.press("Friends_Open");
    // A complete friend with one member taken out, placed second so that a good entry is read
    // before it.
    Json broken = Friend("f9", "No Chips", "s9", "");
    broken.erase("chips");
    Receive("FL", {Friend("f1", "Offline Olga", "", ""), broken}, {{"block", Json::array()}});
    EXPECT_TRUE(shown("Menu_UI/Friend_List_Screen"));
    EXPECT_FALSE(shown("Menu_UI/Loader"));
    // The entry without chips is counted as well, so it was added to the list before the missing
    // member stopped the reading.
    EXPECT_EQ(Friend_List_Manager::Inst->Friend_List.size(), 2u) << "what was read stays";
}

TEST_F(Friends, ThePersonalChatFromAFriendRowSendsAHomeMessage) {
    OpenWithFriends();
    t.press(kScreen + "All");
    t.frames(1);
    t.press(kRows + "Friend_List_Row_2/ChatBtn");
    ASSERT_TRUE(shown("Personal_Chat"));
    EXPECT_EQ(Personal_Chat::Inst->ID, "f3");
    EXPECT_EQ(text("Personal_Chat/U_name"), "Idle <color=red>Ida</color>");
    // The send button follows the text once per frame, so a frame has to pass before it is
    // checked, both here and after the text is set.
    t.frames(1);
    EXPECT_FALSE(Personal_Chat::Inst->Send->interactable) << "nothing to send yet";
    Personal_Chat::Inst->S->set_text("hello <b>there</b>");
    t.frames(1);
    t.socket.sent.clear();
    t.press("Personal_Chat/Send");
    // The tags go to the server as typed; it is the display that must not interpret them.
    EXPECT_EQ(t.socket.sent.at(0).dump(),
              R"({"en":"SM","data":{"user_id":"u1","other_id":"f3","msg":"hello <b>there</b>"}})");
    EXPECT_FALSE(shown("Personal_Chat"));
}

TEST_F(Friends, NotificationsAreCountedReadAnsweredAndCleared) {
    // The count urmsg sits at the top level of the event and not in data, so the event goes in
    // directly instead of through Receive.
    t.socket.receive({{"en", "NC"}, {"urmsg", 2}});
    t.frames(1);
    EXPECT_TRUE(shown("Notification_Counter"));
    EXPECT_EQ(text("Notification_Counter/Count"), "2");

    t.socket.sent.clear();
    t.press("Notifications_Open");
    EXPECT_EQ(t.socket.sent.at(0).dump(), R"({"en":"NL","data":{"user_id":"u1","uid":"U-1"}})");
    auto note = [](const std::string& id, const std::string& from, const std::string& msg) {
        return Json{{"_id", id},          {"from", from},
                    {"type", "message"},  {"msg", msg},
                    {"status", "unread"}, {"user_data", {{"pp", "/avatars/" + from + ".png"}, {"un", from}}}};
    };
    Receive("NL", {note("n1", "f2", "<color=red>hi</color>"), note("n2", "f3", "yo")});
    EXPECT_FALSE(shown("Menu_UI/Loader"));
    const std::string rows = "Menu_UI/Notification_Manager/Screen/List/Parent/";
    EXPECT_EQ(text(rows + "Notification_Row_1/Message"), "<color=red>hi</color>");
    // A message is another player's text, so its tags are shown as characters and not applied.
    EXPECT_FALSE(at(rows + "Notification_Row_1/Message").get<eng::Text>()->rich);
    EXPECT_FALSE(shown("Menu_UI/Notification_Manager/Screen/No_Notification"));

    t.socket.sent.clear();
    t.press(rows + "Notification_Row_1/Reply");
    // A reply sends two messages in this order, NC first and then RN with the id of the
    // notification. It also closes the list and opens the chat with the sender.
    ASSERT_EQ(t.socket.sent.size(), 2u);
    EXPECT_EQ(t.socket.sent[0].dump(), R"({"en":"NC","data":{"user_id":"u1"}})");
    EXPECT_EQ(t.socket.sent[1].dump(), R"({"en":"RN","data":{"user_id":"u1","noti_id":"n1"}})");
    EXPECT_FALSE(shown("Menu_UI/Notification_Manager/Screen"));
    EXPECT_TRUE(shown("Personal_Chat"));
    EXPECT_EQ(Personal_Chat::Inst->ID, "f2");
    // The chat opened by the reply is closed before the notifications are opened again.
    t.press("Personal_Chat/Personal_Chat_Close");

    t.press("Notifications_Open");
    Receive("NL", Json::array({note("n2", "f3", "yo")}));
    t.press(rows + "Notification_Row_1/Clear");
    // A cleared row goes after a short delay, and the text for an empty list is checked once that
    // has passed.
    t.run(0.3);
    EXPECT_TRUE(shown("Menu_UI/Notification_Manager/Screen/No_Notification")) << "the last one cleared";

    // The count may also come as text: "0" is read as zero and hides the badge, while "many" below
    // leaves the badge hidden as it was.
    t.socket.receive({{"en", "NC"}, {"urmsg", "0"}});
    t.frames(1);
    EXPECT_FALSE(shown("Notification_Counter"));
    t.socket.receive({{"en", "NC"}, {"urmsg", "many"}});
    t.frames(1);
    EXPECT_FALSE(shown("Notification_Counter")) << "a count that is no number changes nothing";
}

TEST_F(Friends, OpeningTheFriendsClearsACountKeptFromTheTable) {
    // Sets the count and the badge directly, as they would stand on return from a table, without a
    // server event to raise them.
    SocketEventReceiver::Inst->Notification_Counter = 3;
    at("Notification_Counter").set_active(true);
    t.press("Friends_Open");
    EXPECT_EQ(SocketEventReceiver::Inst->Notification_Counter, 0);
    EXPECT_FALSE(shown("Notification_Counter"));
}

} // namespace
