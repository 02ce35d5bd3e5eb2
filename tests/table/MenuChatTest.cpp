/*
 * Covers the table's menu, popups and chat, the chat bubble's line breaking, and the popup with
 * the result and its promotion tiles. A test presses controls by name or feeds in server messages,
 * lets the animations run, and then compares the outgoing messages, the texts on screen and the
 * popups' scale. Chat makes a round trip: Send puts out a GSM message, and the GSM that comes back
 * fills the log and the bubble at the sender's seat. The balance, the player's name and the
 * playing flag are read from the shared config, which some tests change directly.
 */
#include "TableFixture.h"
#include "lobby/Custom_Adds.h"
#include "platform/Person.h"
#include "table/ChatAnswer.h"
#include "table/Chat_Bubble.h"
#include "table/SeatAnswers.h"

using eng::Json;

namespace {
struct Menu : TableFixture {
    void SetUp() override {
        TableFixture::SetUp();
        Join(JoinAnswer(Ring(0, {1, 2}), 50));
    }
    Pop_Up_Manager_Game& popups() { return *Pop_Up_Manager_Game::Inst; }
    // Popups open and close by scale, so one halfway through its animation counts as neither open
    // nor closed.
    bool Open(int i) { return popups().PopUp_List[static_cast<size_t>(i)]->scale == eng::Vec3{1, 1, 1}; }
    bool Closed(int i) { return popups().PopUp_List[static_cast<size_t>(i)]->scale == eng::Vec3{0, 0, 0}; }
    eng::Object& Menu_Popup() { return *Game_Controller::Inst->Menu_Popup; }
    // The log as the next frame shows it: lines received are built at a frame.
    std::vector<Chat_Bubble*> Log() {
        t.frames(1);
        std::vector<Chat_Bubble*> lines;
        for (auto& c : Table_Chat_Manager::Inst->Chat_Parent->children())
            lines.push_back(c->get<Chat_Bubble>());
        return lines;
    }
};
} // namespace

TEST_F(Menu, TheInformationPopupShowsTheBettingRange) {
    t.press("Table_Info");
    t.run(0.4);
    EXPECT_TRUE(Open(Pop_Up_Manager_Game::Info));
    EXPECT_TRUE(popups().Black_Layer->active());
    EXPECT_EQ(popups().Boot_Amount->text, "Boot amount : 50");
    EXPECT_EQ(popups().Min->text, "Min bet value : 50");
    // The range follows from the boot amount of 50 given to the join: the lowest bet is the boot
    // itself, the highest 32 times it.
    EXPECT_EQ(popups().Max->text, "Max bet value : 1,600");
    t.press("Info_Close");
    EXPECT_TRUE(Closed(Pop_Up_Manager_Game::Info));
    EXPECT_FALSE(popups().Black_Layer->active());
}

TEST_F(Menu, TheBackKeyOpensTheMenuAndEveryOptionShutsIt) {
    t.world->press_back();
    t.run(0.6);
    EXPECT_EQ(Menu_Popup().position.x, 0);
    EXPECT_EQ(t.audio.last_clip, 0);

    // Clears what the join sent, so that the counts below start from zero.
    t.socket.sent.clear();
    t.press("Switch_Table");
    t.run(0.6);
    EXPECT_EQ(Menu_Popup().position.x, Game_Controller::kMenuShutX);
    auto rl = t.socket.sent_with("RL");
    ASSERT_EQ(rl.size(), 1u);
    EXPECT_EQ(rl[0].dump(), R"({"en":"RL","data":{"user_id":"u1","roomId":"R1","type":"SWITCH"}})");

    t.press("Stand_Up");
    auto su = t.socket.sent_with("SU");
    ASSERT_EQ(su.size(), 1u);
    EXPECT_EQ(su[0].dump(), R"({"en":"SU","data":{"user_id":"u1","roomId":"R1"}})");
    // Standing up needs a seat in play. The second press sends nothing, and the SU count below
    // stays at one.
    config().is_Playing = false;
    t.press("Stand_Up");
    t.press("SwitchTableButton"); // the switch goes out even while watching
    EXPECT_EQ(t.socket.sent_with("SU").size(), 1u);
    EXPECT_EQ(t.socket.sent_with("RL").size(), 2u);
}

// The switch is told once the join that answers it comes: to another table, or to the same one when none other
// took the player. A join that answers no switch says nothing of one.
TEST_F(Menu, ASwitchedTableIsToldOnceJoined) {
    const struct {
        const char* room;
        std::string toast;
    } cases[] = {{"R7", "You moved to another table (boot value 2,000)."}, {"R1", SeatAnswers::kStayed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        t.press("SwitchTableButton");
        eng::Json answer = JoinAnswer(Ring(0, {1}), 2000);
        // The fixture's table is R1. An answer with R7 means the player was moved, and one with R1
        // means the switch found no other table.
        answer["data"]["_id"] = c.room;
        Join(answer);
        EXPECT_EQ(Text("Toast/Text"), c.toast);
        EXPECT_TRUE(t.find("Toast")->shown());
        t.run(3);
        EXPECT_FALSE(t.find("Toast")->shown());
        // The same answer without a new switch: the first join has used up the pending request, so
        // no toast may appear.
        Join(answer);
        EXPECT_FALSE(t.find("Toast")->shown()) << "once";
        // Goes back to R1, so that the next case again starts from the table its expected text
        // depends on.
        answer["data"]["_id"] = "R1";
        Join(answer);
    }
}

TEST_F(Menu, LeavingAsksFirstAndNoKeepsThePlayerSeated) {
    t.press("Leave_Table");
    t.run(0.4);
    EXPECT_TRUE(Open(Pop_Up_Manager_Game::Leave));
    t.press("No");
    EXPECT_TRUE(Closed(Pop_Up_Manager_Game::Leave));
    EXPECT_FALSE(popups().Black_Layer->active());
    EXPECT_TRUE(t.socket.sent_with("RL").empty());

    t.press("Leave_Table");
    // The popup is still at the start of its animation, so its button can't be seen yet; the test
    // has to wait before pressing it.
    EXPECT_FALSE(t.find("Yes")->seen()) << "the popup has not begun to open";
    t.run(0.4);
    t.press("Yes");
    auto rl = t.socket.sent_with("RL");
    ASSERT_EQ(rl.size(), 1u);
    // Leaving uses the same message as switching, but without the type field.
    EXPECT_EQ(rl[0].dump(), R"({"en":"RL","data":{"user_id":"u1","roomId":"R1"}})");
}

TEST_F(Menu, TheSettingsTogglesAreRememberedAndMarked) {
    // 5 is neither of the values the toggle stores. It is shown as off, and the next press turns
    // it into 1.
    t.settings.set_int("Vibration", 5);
    t.frames(1);
    EXPECT_TRUE(Game_Controller::Inst->Vibration_Off->active());
    t.press("V");
    t.frames(1);
    EXPECT_EQ(t.settings.get_int("Vibration"), 1);
    EXPECT_FALSE(Game_Controller::Inst->Vibration_Off->active());
    t.press("S");
    t.frames(1);
    EXPECT_EQ(t.settings.get_int("Sound"), 0);
    EXPECT_TRUE(t.audio.muted());
    EXPECT_TRUE(Game_Controller::Inst->Sound_Off->active());
    t.press("S");
    // The mute follows the press directly, with no frame in between.
    EXPECT_FALSE(t.audio.muted());
}

TEST_F(Menu, TheBalanceLabelFollowsTheGlobalBalance) {
    config().Chips = 4321;
    t.frames(1);
    EXPECT_EQ(Text("Game_Controller/Chips"), "4,321");
}

TEST_F(Menu, AReadyMadeMessageIsSentAndComesBackInTheOwnBubble) {
    t.press("Chat");
    t.run(0.4);
    EXPECT_TRUE(Open(Pop_Up_Manager_Game::Chat));
    eng::Object* send = t.find("Send");
    t.frames(1);
    // Send is disabled while the field is empty.
    EXPECT_FALSE(send->get<eng::Button>()->interactable);
    t.press("Game_Controller/Pop_Up_Manager_Game/Table_Chat_Manager/Parent/Message_1");
    t.frames(1);
    EXPECT_EQ(Table_Chat_Manager::Inst->Enter_Message->text, "Good luck!");
    t.socket.sent.clear();
    t.press("Send");
    auto gsm = t.socket.sent_with("GSM");
    ASSERT_EQ(gsm.size(), 1u);
    EXPECT_EQ(
        gsm[0].dump(),
        R"({"en":"GSM","data":{"user_id":"u1","roomId":"R1","sender_name":"Guest123","type":2,"msg":"Good luck!","to":""}})");
    EXPECT_TRUE(Table_Chat_Manager::Inst->Enter_Message->text.empty());

    // The server's echo of the message. The sender's name is the player's own, which gives an own
    // line without a name in front. That the log then holds one line shows that sending alone adds
    // none.
    Receive("GSM", {{"type", "2"}, {"sender_name", "Guest123"}, {"msg", "Good luck!"}});
    EXPECT_TRUE(Closed(Pop_Up_Manager_Game::Chat));
    EXPECT_FALSE(popups().Black_Layer->active());
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]->object().name, "Own_Line");
    EXPECT_EQ(log[0]->Display_Message, "Good luck!");
    Chat_Bubble* bubble = Seat(0)->Chat_Indi;
    EXPECT_TRUE(bubble->object().active());
    EXPECT_EQ(bubble->Msg->text, "Good luck!");
    // The seat bubble goes after two seconds, while the same message stays in the log.
    t.run(2.05);
    EXPECT_FALSE(bubble->object().active());
    log = Log();
    ASSERT_EQ(log.size(), 1u) << "the log keeps its line";
    EXPECT_TRUE(log[0]->object().active());
}

TEST_F(Menu, TheChatFieldKeepsThreeHundredWholeCharactersAndAnyTextIsSent) {
    t.press("Chat");
    t.run(0.4);
    const std::string ascii299(299, 'a');
    // The limit counts characters, not bytes. With 299 letters typed, a two-byte or a four-byte
    // character still fits as the 300th. In the third case the euro sign would be the 301st and is
    // dropped whole. The last case ends in half a character, which goes out as the replacement
    // character.
    struct Case {
        std::string typed, sent;
    } cases[] = {
        {ascii299 + "\xC3\xA9", ascii299 + "\xC3\xA9"},
        {ascii299 + "\xF0\x9F\x98\x80", ascii299 + "\xF0\x9F\x98\x80"},
        {ascii299 + "a\xE2\x82\xAC", ascii299 + "a"},
        {"hi \xC3", "hi \xEF\xBF\xBD"},
    };
    eng::Object& field = Table_Chat_Manager::Inst->Enter_Message->object();
    for (const auto& c : cases) {
        eng::Person::type(field, *Table_Chat_Manager::Inst->Enter_Message, c.typed);
        t.frames(1);
        t.socket.sent.clear();
        t.press("Send");
        auto gsm = t.socket.sent_with("GSM");
        ASSERT_EQ(gsm.size(), 1u);
        EXPECT_EQ(gsm[0]["data"]["msg"], c.sent);
    }
    // A name from outside that is no valid text still goes out and is logged without stopping the send.
    Game_Config::Instance->userName = "Ravi\xFF";
    eng::Person::type(field, *Table_Chat_Manager::Inst->Enter_Message, "hello");
    t.frames(1);
    t.socket.sent.clear();
    t.press("Send");
    EXPECT_EQ(t.socket.sent_with("GSM").size(), 1u);
}

TEST_F(Menu, AnotherPlayersNameAndWordsAreNeverReadAsMarkup) {
    const std::string tags[] = {"<size=500>W", "<color=#ff00ff>x", "<b>bold"};
    for (const auto& tag : tags) {
        // The new player takes seat 1 with the tag as the name, so the seat's label is tested
        // along with the chat.
        Receive("NU", Player("r1", tag, 1));
        t.frames(2);
        Receive("GSM", {{"type", "2"}, {"sender_name", tag}, {"msg", tag + " says hi"}});
        // Sent under the player's own name, so that the own kind of line is covered too.
        Receive("GSM", {{"type", "2"}, {"sender_name", "Guest123"}, {"msg", tag}});
        t.frames(2);
        // Without this check the next one could pass merely because the name was not on screen at
        // all.
        ASSERT_EQ(Seat(1)->Profile_Name->text, tag) << "the seat is the player's";
        EXPECT_EQ(t.markup_with(tag), std::vector<std::string>{}) << tag;
    }
}

TEST_F(Menu, AnotherPlayersMessageCarriesTheirNameCutToSevenCharacters) {
    struct Case {
        std::string name, line;
    } cases[] = {{"Alexandria", "Alexand... : hi"}, {"Bob", "Bob... : hi"}, {"Robot1", "Robot1... : hi"}};
    // The dots are added to short names as well: Bob becomes \"Bob...\". The cut is for the log
    // only, as the seat's bubble is still found by the full name Robot1.
    for (auto& c : cases)
        Receive("GSM", {{"type", 2}, {"sender_name", c.name}, {"msg", "hi"}});
    auto log = Log();
    ASSERT_EQ(log.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(log[i]->Message, cases[i].line);
    EXPECT_EQ(Seat(1)->Chat_Indi->Msg->text, "hi"); // Robot1 sits at seat 1
    EXPECT_FALSE(Seat(2)->Chat_Indi->object().active());
}

TEST_F(Menu, ABurstOfChatKeepsOnlyTheNewestLinesThatFitTheLog) {
    for (int i = 0; i < 500; ++i)
        Receive("GSM", {{"type", "2"}, {"sender_name", "Robot1"}, {"msg", "line " + std::to_string(i)}});
    // A message that needs several lines comes last, so that room has to be made for an entry
    // taller than those before it.
    Receive("GSM", {{"type", "2"}, {"sender_name", "Robot1"}, {"msg", std::string(70, 'x')}});
    t.frames(3);
    auto log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back()->Message, "Robot1... : " + std::string(70, 'x')) << "the newest stay";
    // Stacked from the bottom, newest lowest, none over another and all inside the log.
    const eng::Object& parent = *Table_Chat_Manager::Inst->Chat_Parent;
    // Starts at the lower edge of the log, whose origin is its centre. Going from the newest line
    // to the oldest, each must begin at or above the top of the one before, and the last top must
    // still be within the upper edge.
    float below = -parent.size.y / 2;
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        const eng::Object& line = (*it)->object();
        EXPECT_GE(line.position.y - line.size.y / 2, below);
        below = line.position.y + line.size.y / 2;
    }
    EXPECT_LE(below, parent.size.y / 2);
    t.run(5);
    EXPECT_EQ(Log().size(), log.size()) << "nothing vanishes with time";
}

TEST_F(Menu, EachMessageInASeatBubbleIsShownItsWholeTwoSeconds) {
    auto bubble = [&] { return Seat(2)->Chat_Indi; };
    Receive("GSM", {{"type", "1"}, {"sender_name", "Robot2"}, {"msg", "first"}});
    t.run(1.5);
    Receive("GSM", {{"type", "1"}, {"sender_name", "Robot2"}, {"msg", "second"}});
    // The first message is now 2.5 seconds old and the second one second. The timer of the first
    // must not hide the bubble, which goes only 2.1 seconds after the second message arrived.
    t.run(1.0); // the first message's time is over
    ASSERT_TRUE(bubble()->object().active());
    EXPECT_EQ(bubble()->Msg->text, "second");
    t.run(1.1);
    EXPECT_FALSE(bubble()->object().active());
}

TEST_F(Menu, APersonalMessageShowsOnlyTheSeatBubble) {
    // Type 1 goes to the seat's bubble alone, whereas type 2 also adds a line to the log.
    Receive("GSM", {{"type", "1"}, {"sender_name", "Robot2"}, {"msg", "psst"}});
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Seat(2)->Chat_Indi->Msg->text, "psst");
}

TEST(ChatBubble, MessagesAreCutInLinesOfThirtyCharacters) {
    struct Case {
        size_t length;
        // The text has no spaces, so it is cut purely by length: 65 characters give 30, 30 and 5.
        // An empty text gives no line at all, not one empty line.
        std::vector<size_t> lines;
    } cases[] = {{0, {}}, {30, {30}}, {31, {30, 1}}, {60, {30, 30}}, {65, {30, 30, 5}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text;
        for (size_t i = 0; i < c.length; ++i)
            text += static_cast<char>('a' + i % 26);
        auto lines = Chat_Bubble::Cut(text, Chat_Bubble::kLineLength);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), c.lines[i]);
    }
    // Characters, not bytes: a line never splits a letter.
    std::string accents;
    // 31 letters of two bytes each. Counted in bytes they would make three lines; counted in
    // characters they make one of 30 and one of 1.
    for (int i = 0; i < 31; ++i)
        accents += "\xC3\xA9";
    auto lines = Chat_Bubble::Cut(accents, 30);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "\xC3\xA9");
}

TEST(ChatBubble, LinesBreakBetweenWords) {
    // A line breaks at the last space that keeps it within 30 characters; \"Good luck everyone,
    // see you at\" is exactly 30. All the spaces at a break are dropped, even five of them. A word
    // longer than a line starts on a line of its own and is cut there. The last case has 4 + 1 +
    // 26 = 31 characters, one too many for a single line.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"Good luck everyone, see you at the next table!", {"Good luck everyone, see you at", "the next table!"}},
        {"one two", {"one two"}},
        {"ab   cd", {"ab   cd"}},                                         // spaces inside a line stay
        {std::string(28, 'a') + " bbbb", {std::string(28, 'a'), "bbbb"}}, // the space at a break goes
        {std::string(30, 'a') + "     b", {std::string(30, 'a'), "b"}},
        {"x " + std::string(35, 'y'), {"x", std::string(30, 'y'), std::string(5, 'y')}}, // a long word is cut
        {"   ", {}},
        {"caf\xC3\xA9 " + std::string(26, 'z'), {"caf\xC3\xA9", std::string(26, 'z')}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Chat_Bubble::Cut(c.text, Chat_Bubble::kLineLength), c.lines) << c.text;
}

TEST_F(Menu, AFilledBubbleJoinsItsLinesAndSizesToTheText) {
    Receive("GSM", {{"type", "2"}, {"sender_name", "Guest123"}, {"msg", std::string(65, 'x')}});
    Chat_Bubble* line = Log().at(0);
    EXPECT_EQ(line->Display_Message, std::string(30, 'x') + "\n" + std::string(30, 'x') + "\n" + std::string(5, 'x'));
    EXPECT_EQ(line->Msg->text, line->Display_Message);
    // The box gets its size from the text in a frame of its own. Three lines must make it higher
    // than 3 * 18 = 54, and the line's object takes on the same height, which the stacking in the
    // log depends on.
    t.frames(1);
    EXPECT_GT(line->parent->size.y, 3 * 18);
    EXPECT_EQ(line->object().size.y, line->parent->size.y);
}

TEST(CustomAdds, TheHeaderNamesTheChipsWonOrLost) {
    EXPECT_EQ(Custom_Adds::header_for(-250), "Bad Luck! You lost <color=yellow> 250 </color> Chips.");
    EXPECT_EQ(Custom_Adds::header_for(0), "No chips won or lost.");
    EXPECT_EQ(Custom_Adds::header_for(1200), "Congratulation! You Won <color=yellow> 1200 </color> Chips.");
    // The sign picks the wording and is left out of the number. This amount does not fit into 32
    // bits and must come out whole.
    EXPECT_EQ(Custom_Adds::header_for(-5000000000), "Bad Luck! You lost <color=yellow> 5000000000 </color> Chips.");
}

TEST_F(Menu, TheResultPopupFillsItsTilesOnEveryShowingWithOneBindingEach) {
    eng::Object& popup =
        t.world->instantiate([](eng::Object& p) { Custom_Adds::Build(p, 2); }, t.world->scene_root(), "Win_Loss");
    // The popup is built with two tiles. In each, child 0 is a button and child 1 holds the title;
    // the second tile's title stays empty.
    Custom_Adds& adds = *popup.get<Custom_Adds>();
    config().Chips_After_Game = -250;
    t.frames(1);
    EXPECT_EQ(adds.Heder->text, Custom_Adds::header_for(-250));
    EXPECT_EQ(adds.Pre_[0]->children()[1]->get<eng::Text>()->text, "Rummy");
    EXPECT_EQ(adds.Pre_[1]->children()[1]->get<eng::Text>()->text, ""); // no record for it
    EXPECT_EQ(t.http->requests.back(), "http://127.0.0.1:8001/promo/1.png");

    // Hiding and showing the popup again must refill it from the current config, here with a gain
    // after the loss.
    popup.set_active(false);
    t.frames(1);
    config().Chips_After_Game = 75;
    popup.set_active(true);
    t.frames(1);
    EXPECT_EQ(adds.Heder->text, Custom_Adds::header_for(75));
    t.app.opened.clear();
    // The tile and the button inside it are clicked once each, after two showings. Exactly two
    // openings prove that the second showing did not add further click handlers to the first ones.
    adds.Pre_[0]->get<eng::Button>()->click();
    adds.Pre_[0]->children()[0]->get<eng::Button>()->click();
    ASSERT_EQ(t.app.opened.size(), 2u);
    EXPECT_EQ(t.app.opened[0], "https://store.example.com/store/apps/details?id=com.example.rummy");
}
