/*
 * Builds server messages as JSON, hands them to the socket double and reads back what the table
 * shows. SetUp signs in and stops at the home scene, so a test calls Join before Seat or Timer,
 * which go through Player_Manager::Inst. Player and Ring make the records that JoinAnswer wraps,
 * and Receive delivers what follows the join.
 */
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Game_Config.h"
#include "platform/Widgets.h"
#include "support/TestWorld.h"
#include "table/Bet_Handler.h"
#include "table/Game_Controller.h"
#include "table/Opp_Profile_Img.h"
#include "table/Player_Manager.h"
#include "table/Player_Profile_Img.h"
#include "table/Pop_Up_Manager_Game.h"
#include "table/Table_Chat_Manager.h"
#include "table/Time_Manager.h"

// A signed-in player ("u1", "Guest123", 5000 chips) at the real table scene, fed by the socket double.
struct TableFixture : ::testing::Test {
    TestWorld t;

    void SetUp() override { t.sign_in_to_home(SignInAnswerJson()); }

    Game_Config& config() { return *Game_Config::Instance; }

    // The slot is taken as JSON, so a test can send it as a number or as a string. Any uid but
    // "u1" is marked as a robot.
    static eng::Json Player(const std::string& uid, const std::string& name, const eng::Json& slot, bool active = true,
                            int andar = 0, int bahar = 0) {
        return {{"uid", uid},
                {"playerInfo", {{"un", name}, {"chips", 9000}, {"pp", "/avatars/" + uid + ".png"}}},
                {"active", active},
                {"slot", slot},
                {"is_robot", uid != "u1"},
                {"andarCardBid", andar},
                {"baharCardBid", bahar}};
    }

    static eng::Json JoinAnswer(eng::Json players, int boot = 100, bool igs = false, const std::string& bid = "",
                                std::vector<std::string> andar = {}, std::vector<std::string> bahar = {}) {
        // The cards go in whatever igs says, which lets a test send cards with no deal running.
        return {{"en", "JT"},
                {"data",
                 {{"_id", "R1"},
                  {"is_private", 0},
                  {"players", std::move(players)},
                  {"tinfo", {{"_id", "T3"}, {"tblname", "Jasmine"}, {"tblbet_value", boot}}},
                  {"igs", igs},
                  {"bidCard", bid},
                  {"andarCard", andar},
                  {"baharCard", bahar}}}};
    }

    // The own player at slot `own` and robots at the other given slots.
    static eng::Json Ring(int own, std::vector<int> others) {
        eng::Json players = eng::Json::array();
        // The own record comes first; a test relies on this when it erases the front of the player
        // list.
        players.push_back(Player("u1", "Guest123", own));
        for (int s : others)
            players.push_back(Player("r" + std::to_string(s), "Robot" + std::to_string(s), s));
        return players;
    }

    // Delivers a join answer and runs until the table scene has started and filled its seats.
    void Join(const eng::Json& answer) {
        t.socket.receive(answer);
        // ASSERT_TRUE returns from the function it stands in, so Join has to be void.
        ASSERT_TRUE(t.run_until([&] { return t.world->active_scene() == "Game" && Player_Manager::Inst; }, 2));
        t.frames(2);
    }

    // Runs no frames itself, so several messages can follow a join answer before the scene
    // changes.
    void Receive(const std::string& code, const eng::Json& data) { t.socket.receive({{"en", code}, {"data", data}}); }

    SeatWidget* Seat(int i) { return Player_Manager::Inst->Widget(static_cast<size_t>(i)); }
    Time_Manager* Timer(int i) { return Player_Manager::Inst->Timer(static_cast<size_t>(i)); }
    eng::Object& Object(const std::string& path) {
        eng::Object* o = t.find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string Text(const std::string& path) {
        // An object with no text component gives "<no text>", so it cannot pass for a blank label.
        auto* text = Object(path).get<eng::Text>();
        return text ? text->text : "<no text>";
    }
    // A hidden badge reads as "", whatever text its label still holds.
    static std::string Badge(eng::Object* badge) {
        auto* label = SeatWidget::badge_label(badge);
        return badge && badge->active() && label ? label->text : "";
    }
};
