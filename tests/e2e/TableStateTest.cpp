/*
 * Feeds a real client hand-written server messages and checks what it draws at the table. The
 * fixture starts a server and brings a guest home, join builds the "JT" message that opens a
 * table, and send posts a batch through the server's debug route. A join has to come first, since
 * bets, chat lines and cards act on the table it sets up. The tests then read the drawn objects to
 * check seat turning and card row positions.
 */
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

const std::string kSeats = "Game_Controller/Player_Manager/";
const std::string kAndarRow = "Game_Controller/Andar_Lane/Andar";
// With a pitch of 55 the six places lie at -137.5, -82.5 and so on up to 137.5.
constexpr double kLastPlace = 55 * 2.5; // the sixth of a row's places, centred on the row

// A signed-in client at home and the server that will speak for a table of its own making.
struct TableState : ::testing::Test {
    // Declared before the client, so it is destroyed after it and outlives the connection.
    DevServer server{21, 0, {"--fast"}};
    std::unique_ptr<Client> c;
    std::string id;

    void SetUp() override {
        ASSERT_TRUE(server.ok());
        c = std::make_unique<Client>(server.base());
        ASSERT_TRUE(c->cmd("until-shown LoginTypePopup/Guest 20").ok) << c->log();
        ASSERT_TRUE(c->cmd("press Guest").ok);
        ASSERT_TRUE(c->cmd("until Home 15").ok) << c->log();
        // Read only after sign-in; send addresses its messages with it and the tests use it for
        // the own player record.
        id = c->state()["_id"];
    }

    // Sends the envelopes to the client in one go.
    void send(const Json& messages) {
        ASSERT_EQ(http_post(server.base() + "debug/send", Json{{"user_id", id}, {"messages", messages}}.dump()), 200);
    }

    // The slot is the server's numbering; the client turns it into a seat relative to its own
    // slot.
    Json player(const std::string& uid, const std::string& name, int slot) const {
        return {{"uid", uid},        {"playerInfo", {{"un", name}, {"chips", 5000}, {"pp", ""}}},
                {"active", true},    {"slot", slot},
                {"is_robot", false}, {"andarCardBid", 0},
                {"baharCardBid", 0}};
    }

    // The andar list is what the client rebuilds its row from; the Bahar side stays empty.
    Json join(const Json& players, bool igs, const Json& andar) const {
        return {{"en", "JT"},
                {"data",
                 {{"_id", "RX"},
                  {"is_private", 0},
                  {"players", players},
                  {"tinfo", {{"_id", "T1"}, {"tblname", "Lotus"}, {"tblbet_value", 10}}},
                  {"igs", igs},
                  {"bidCard", "Kh"},
                  {"andarCard", andar},
                  {"baharCard", Json::array()}}}};
    }

    // The row's cards in child order, and where the row is.
    std::vector<Json> cards(double& row_x) {
        // The dump holds the row itself as well as what is under it. Card positions are relative
        // to the row, so callers add row_x to get the place on the table; row_x keeps its old
        // value if the row is not found.
        std::vector<Json> out;
        for (auto& o : c->dump(kAndarRow)) {
            if (o["path"] == kAndarRow)
                row_x = o["pos"][0].get<double>();
            else if (o["name"] == "Card")
                out.push_back(o);
        }
        return out;
    }
};

} // namespace

// What the server sends right behind the join answer acts on the table as it would a second later.
TEST_F(TableState, AJoinFollowedAtOnceByABetAChatLineAndANewcomer) {
    send(Json::array({join(Json::array({player(id, "Me", 2), player("r4", "Robo", 4)}), false, Json::array()),
                      {{"en", "SB"}, {"data", {{"slot", 4}, {"bidType", 0}, {"bid", 300}}}},
                      {{"en", "GSM"}, {"data", {{"type", "2"}, {"sender_name", "Robo"}, {"msg", "hi there"}}}},
                      {{"en", "NU"},
                       {"data",
                        {{"uid", "n0"},
                         {"playerInfo", {{"un", "Newbie"}, {"chips", 100}, {"pp", ""}}},
                         {"active", false},
                         {"slot", 0}}}}}));
    ASSERT_TRUE(c->cmd("until Game 10").ok) << c->log();
    // Own slot 2 at seat 0: slot 4 at seat 2, slot 0 at seat 3.
    EXPECT_TRUE(c->wait_object(
        kSeats + "2/Chat_Indi/Bubble/Msg",
        [](const Json& o) {
            return o["shown"].get<bool>() && o.value("text", "").find("hi there") != std::string::npos;
        },
        3))
        << c->log();
    EXPECT_TRUE(c->wait_object(
        kSeats + "2/Andar_Bid/Amount", [](const Json& o) { return o["shown"].get<bool>() && o["text"] == "300"; }, 5));
    int newcomers = 0;
    // Counting over all five seats also catches a newcomer drawn twice, which a look at seat 3
    // alone would miss.
    for (int seat = 0; seat < 5; ++seat)
        newcomers += c->object(kSeats + std::to_string(seat) + "/Profile_Name").value("text", "") == "Newbie";
    EXPECT_EQ(newcomers, 1);
    EXPECT_EQ(c->object(kSeats + "3/Profile_Name").value("text", ""), "Newbie");
    EXPECT_EQ(c->count_log("stopped:"), 0) << c->log();
}

TEST_F(TableState, ARebuiltSevenCardRowThenOneMoreCardRestsInTheLastPlace) {
    // Seven cards for six places: the seventh lies at -137.5 + 6 * 55 = 192.5 within the row, and
    // the row moved by -55 brings it to 137.5.
    send(Json::array(
        {join(Json::array({player(id, "Me", 0)}), true, Json::array({"2c", "3c", "4c", "5c", "6c", "7c", "8c"}))}));
    ASSERT_TRUE(c->cmd("until Game 10").ok) << c->log();
    double row_x = 0;
    auto row = cards(row_x);
    ASSERT_FALSE(row.empty());
    EXPECT_DOUBLE_EQ(row_x, -55);
    EXPECT_EQ(row.back()["sprite"], "8c");
    EXPECT_DOUBLE_EQ(row.back()["pos"][0].get<double>() + row_x, kLastPlace);

    send(Json::array({{{"en", "TC"}, {"data", {{"card", "9d"}, {"type", 0}}}}}));
    // The flying card is hidden before its flight as well as after, so this wait can end early and
    // the pause below has to cover the flight too. The slide takes 55 / 55 = 1 s of its 2.5 s.
    ASSERT_TRUE(c->wait_object(
        "Game_Controller/For_card_anim", [](const Json& o) { return !o["shown"].get<bool>(); }, 3));
    std::this_thread::sleep_for(2500ms); // the flight, then a slide of one pitch at 55 units a second
    row = cards(row_x);
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.back()["sprite"], "9d");
    // One more pitch to the left: the eighth card lies at 247.5 within the row, and 247.5 - 110 is
    // 137.5 again.
    EXPECT_DOUBLE_EQ(row_x, -110);
    EXPECT_DOUBLE_EQ(row.back()["pos"][0].get<double>() + row_x, kLastPlace);
    // Eight cards have been dealt by now, so at least one must be gone, yet the row's offset still
    // counts it.
    EXPECT_LE(row.size(), 7u) << "a row keeps only what it can show";
}
