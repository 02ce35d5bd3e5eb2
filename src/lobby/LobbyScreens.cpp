/*
 * Builds the lobby screens once, in code, as trees of nodes, and wires each to the component that
 * runs it. A builder makes the popup, adds the component, stores pointers to the texts, images and
 * buttons in its fields, and gives the buttons listeners that call back into it. Screens start
 * hidden, by inactivity or zero scale, and texts that depend on the player start blank until their
 * component fills them. The leaderboard and the profile also register their roots with Menu_UI,
 * which opens and closes them. Main_Options, Menu_Setting and Header are looked up by name, so
 * they must exist under the root before the build.
 */
#include "lobby/LobbyScreens.h"

#include "common/IMGLoader.h"
#include "common/Palette.h"
#include "lobby/Chips_History_Manager.h"
#include "lobby/Chips_History_Row.h"
#include "lobby/Daily_Bonus_Manager.h"
#include "lobby/Game_Reward.h"
#include "lobby/Leader_Board_Row.h"
#include "lobby/Leaderboard_manager.h"
#include "lobby/Menu_UI.h"
#include "lobby/OpenGlry.h"
#include "lobby/Player_Profile_Menu.h"
#include "lobby/Reward_Timer_Manager.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"

using namespace eng;

namespace {
using namespace Palette;
// Used for the log-in button alone; the other buttons here take palette or ui colours.
constexpr Color kFacebook{0.23f, 0.35f, 0.6f, 1};

// A row or podium place: picture, name, and where given rank and chips.
Leader_Board_Row& leader_row(Object& row, bool numbered) {
    // List rows and podium places carry the same component with the same four fields set, so code
    // that fills one can fill the other. The two layouts differ in position, size and alignment
    // alone.
    auto& r = row.add<Leader_Board_Row>();
    if (numbered) {
        // Columns across the rows: ranks and chips end at one edge, so that their digits line up.
        r.Index_Number =
            ui::text(row, "Index_Number", "", {-395, 0}, {70, 40}, 26, ui::kGold, Align::Right).get<Text>();
        // Positions are centres, so a column covers its x plus or minus half its width. In the
        // 880-wide row the rank spans -430 to -360, the picture -340 to -280, the name -260 to 120
        // and the chips 170 to 410. Widening one column means moving its neighbours.
        r.PP = &IMGLoader::Build(row, "PP", -310, 0, 60);
        r.Name = ui::name_text(row, "Name", {-70, 0}, {380, 40}, 26, ui::kWhite, Align::Left).get<Text>();
        r.Chips_Qnt = ui::text(row, "Chips_Qnt", "", {290, 0}, {240, 40}, 26, ui::kGold, Align::Right).get<Text>();
    } else {
        // A podium place, wholly inside the podium's height: the rank beside the picture's upper corner, the name
        // and the chips below it.
        r.PP = &IMGLoader::Build(row, "PP", 0, 26, 80);
        // Within the 150-high place the picture spans -14 to 66, the name -45 to -19 and the chips
        // -68 to -46. The place is itself shifted by 6 up or down, and the contents still end
        // inside the podium's 75 either way: 67 + 6 = 73 for the rank's top, -68 - 6 = -74 for the
        // chips' bottom.
        r.Index_Number = ui::text(row, "Index_Number", "", {-64, 50}, {48, 34}, 28, ui::kGold).get<Text>();
        r.Name = ui::name_text(row, "Name", {0, -32}, {240, 26}, 22).get<Text>();
        r.Chips_Qnt = ui::text(row, "Chips_Qnt", "", {0, -57}, {240, 22}, 20, ui::kGold).get<Text>();
    }
    return r;
}

// Fills two owners: Leaderboard_manager gets the tabs, the log-in button, the board and the
// podium, while Menu_UI gets the screen, the list's parent and the row template, because closing
// the screen and dropping its rows happen there.
void build_leaderboard(Object& ui_root, Menu_UI& menu) {
    Object& screen = ui::popup(ui_root, "Leaderboard_Screen", {1000, 640});
    menu.Leaderboard_Screen = &screen;
    Object& body = ui::node(screen, "Leaderboard_manager", {}, {1000, 640});
    auto& lb = body.add<Leaderboard_manager>();
    ui::text(body, "Title", "Leaderboard", {0, 285}, {600, 50}, 36, ui::kGold);
    // A tab: its own image and a first child whose colour both take, faint when not selected.
    auto tab = [&](const std::string& name, const std::string& key, const std::string& caption, Vec2 pos) {
        // The listener takes its own copy of the key, since the parameter is gone once the tab is
        // built, but refers to the manager, which sits on the same body as the tabs.
        Object& t = ui::button(
            body, name, "", pos, {220, 56}, [&lb, key] { lb.On_Clk_Options(key); }, kBlue);
        Object& face = ui::image(t, "Face", {}, {220, 56}, kBlue);
        face.get<Image>()->color = kBlue;
        ui::text(t, "Caption", caption, {}, {220, 56}, 22);
        return &t;
    };
    // The last words of each call are what the player reads; the second argument is what
    // On_Clk_Options receives, and the two differ: "Friends" sends "Facebook" and "All players"
    // sends "All". The 220-wide tabs stand 10 apart within a pair and 40 apart between the period
    // pair and the scope pair.
    lb.This_week = tab("This_week", "This_Week", "This week", {-360, 220});
    lb.All_Time = tab("All_Time", "All_Time", "All time", {-130, 220});
    lb.National = tab("National", "Facebook", "Friends", {130, 220});
    lb.Global = tab("Global", "All", "All players", {360, 220});
    Object& login = ui::button(
        body, "Log_In_button", "Log in with Facebook to see your friends", {0, 0}, {620, 80},
        [] { Menu_UI::facebook_sign_in(); }, kFacebook);
    // Stays out of sight until the friends' scope turns out to be unusable.
    login.set_active(false);
    lb.Log_In_button = &login;

    Object& board = ui::node(body, "Leaderboard", {0, -60}, {920, 480});
    lb.Leaderboard = &board;
    Object& list = ui::node(board, "Leader_board_Parent", {}, {920, 480});
    list.add<ScrollView>();
    menu.Leader_board_Parent = &list;
    // The podium is a child of the scrolling list, not of the board, so it belongs to the same
    // content as the rows.
    Object& podium = ui::node(list, "First_three_object", {0, 165}, {900, 150});
    // Index 0 is the centre place, 1 the left and 2 the right, matching the slots of First_Three.
    // With a width of 260 the centre covers -130 to 130 and the left one -410 to -150, which
    // leaves a gap of 20. The centre is also set 12 higher than the others, at 6 against -6.
    const float xs[3] = {0, -280, 280};
    for (int k = 0; k < 3; ++k) {
        Object& place =
            ui::node(podium, "First_Three_" + std::to_string(k + 1), {xs[k], k == 0 ? 6.0f : -6.0f}, {260, 150});
        leader_row(place, false);
        lb.First_Three[static_cast<size_t>(k)] = &place;
    }
    podium.set_active(false);
    lb.First_three_object = &podium;
    // A template run on an empty row object, so it must set the row's size and build its children
    // itself. It captures nothing and can outlive this function. The height of 72 leaves 8 free
    // within Leaderboard_manager's row pitch of 80; a taller row would need a larger pitch.
    menu.Leader_board_Row = [](Object& row) {
        row.size = {880, 72};
        row.add<Image>("row", kRow);
        leader_row(row, true);
    };
    ui::button(
        body, "Leaderboard_Close", "X", {470, 285}, {64, 64}, [&menu] { menu.For_Leader_Board("Close"); }, kGrey);
    ui::closes_on_back(screen, [&menu] { menu.For_Leader_Board("Close"); });
    screen.set_active(false);
}

void build_daily_bonus(Object& ui_root) {
    Object& popup = ui::popup(ui_root, "Daily_Bonus_Manager", {700, 460});
    auto& db = popup.add<Daily_Bonus_Manager>();
    // Day d lands at index d - 1: "bonus_day1" at 0 and "bonus_day7" at 6. The picture below
    // starts with the first of these names.
    for (int d = 1; d <= 7; ++d)
        db.Sprite_list.push_back("bonus_day" + std::to_string(d));
    ui::text(popup, "Title", "Daily Bonus", {0, 190}, {600, 50}, 36, ui::kGold);
    db.Day = ui::text(popup, "Day", "", {0, 140}, {400, 40}, 28).get<Text>();
    db.Bonus_IMG = ui::image(popup, "Bonus_IMG", {-150, 20}, {160, 160}, ui::kGold, "bonus_day1").get<Image>();
    db.Bonus_Under = ui::text(popup, "Bonus_Under", "", {-150, -85}, {260, 36}, 24).get<Text>();
    db.Bonus_Side = ui::text(popup, "Bonus_Side", "", {150, 20}, {300, 40}, 28).get<Text>();
    ui::button(
        popup, "Collect", "Collect", {-120, -170}, {200, 64}, [&db] { db.Options("Collect"); }, kGreen);
    ui::button(
        popup, "Share", "Later", {120, -170}, {200, 64}, [&db] { db.Options("Share"); },
        kBlue); // no sharing here: it closes
    ui::button(
        popup, "Close", "X", {320, 200}, {64, 64}, [&db] { db.Options("Close"); }, kGrey);
    // It opens by itself with the server's answer: after whatever is open already, never over it.
    ui::closes_on_back(popup, [&db] { db.Options("Close"); }).waits_turn = true;
    // Hidden by zero scale and not by inactivity: this object also carries Daily_Bonus_Manager,
    // and so stays active while nothing of it shows.
    popup.scale = {0, 0, 0};
}

void build_timed_reward(Object& ui_root) {
    Object* options = ui_root.find("Main_Options");
    // Without Main_Options the reward button still appears, directly under the root. The
    // leaderboard's button, by contrast, is left out in that case.
    Object& parent = options ? *options : ui_root;
    // Built without a click handler because Game_Reward lives on the button itself: the component
    // can be added only once the button exists, and the listener needs the component.
    Object& button = ui::button(parent, "Game_Reward", "", {-530, -170}, {180, 90}, nullptr, ui::kGold);
    auto& reward = button.add<Game_Reward>();
    button.get<Button>()->add_listener([&reward] { reward.On_Clk_Collect(); });
    reward.Reward_IMG = button.get<Image>();
    ui::text(button, "Caption", "Free chips", {0, 22}, {180, 30}, 20, ui::kBlack);
    reward.Timeer_Txt = ui::text(button, "Timeer_Txt", "", {0, -18}, {180, 34}, 24, ui::kBlack).get<Text>();

    Object& gifts = ui::node(ui_root, "Reward_Timer_Manager", {}, {1280, 720});
    // The component sits on the outer node, which stays active, so hiding the gift panel does not
    // deactivate the object that runs it. Chips history is arranged the same way.
    auto& timer = gifts.add<Reward_Timer_Manager>();
    Object& panel = ui::popup(gifts, "GiftPannel", {560, 300});
    ui::text(panel, "Title", "A gift for you!", {0, 60}, {500, 50}, 34, ui::kGold);
    ui::button(
        panel, "Claim", "Claim", {0, -70}, {200, 64}, [&timer] { timer.claim(); }, kGreen);
    // Back does the same as the Claim button, so the panel has no separate way to close without
    // claiming.
    ui::closes_on_back(panel, [&timer] { timer.claim(); }).waits_turn = true;
    panel.set_active(false);
    timer.GiftPannel = &panel;
}

void build_chips_history(Object& ui_root) {
    Object& holder = ui::node(ui_root, "Chips_History_Manager", {}, {1280, 720});
    auto& ch = holder.add<Chips_History_Manager>();
    Object& screen = ui::popup(holder, "Screen", {1000, 640});
    ui::text(screen, "Title", "Chips History", {0, 285}, {600, 50}, 36, ui::kGold);
    Object& list = ui::node(screen, "Parent_", {0, -30}, {940, 540});
    list.add<ScrollView>();
    ch.Parent_ = &list;
    // In the 920-wide row the date spans -440 to -190, the action -190 to 150, the chips 170 to
    // 330 and the type 330 to 450. Date and action touch, as do chips and type, so none of these
    // can grow without moving the next.
    ch.Row = [](Object& row) {
        row.size = {920, 58};
        row.add<Image>("row", kRow);
        auto& r = row.add<Chips_History_Row>();
        r.Date = ui::text(row, "Date", "", {-315, 0}, {250, 34}, 20, ui::kWhite, Align::Left).get<Text>();
        r.Action = ui::text(row, "Action", "", {-20, 0}, {340, 34}, 20, ui::kWhite, Align::Left).get<Text>();
        r.Chips = ui::text(row, "Chips", "", {250, 0}, {160, 34}, 22).get<Text>();
        r.Type = ui::text(row, "Type", "", {390, 0}, {120, 34}, 20).get<Text>();
    };
    ui::button(
        screen, "History_Close", "X", {470, 285}, {64, 64}, [&ch] { ch.Open_Close(false); }, kGrey);
    ui::closes_on_back(screen, [&ch] { ch.Open_Close(false); });
    screen.set_active(false);
    ch.Screen = &screen;

    if (Object* side = ui_root.find("Menu_Setting"))
        ui::button(
            *side, "History_Open", "Chips History", {0, -225}, {320, 56}, [&ch] { ch.Open_Close(true); }, kBlue);
}

void build_profile(Object& ui_root, Menu_UI& menu) {
    Object& panel = ui::popup(ui_root, "Player_Profile_Menu", {760, 520});
    auto& p = panel.add<Player_Profile_Menu>();
    menu.Profile_ = &panel;
    ui::text(panel, "Title", "Profile", {0, 220}, {600, 50}, 36, ui::kGold);
    p.PP = &IMGLoader::Build(panel, "PP", -220, 60, 180);
    // Captions are right-aligned and end at x = 90; the values are left-aligned and start at x =
    // 100, so each pair meets across a gap of 10 whatever the length of either text.
    auto label = [&](const std::string& caption, float y) {
        ui::text(panel, caption + "_Label", caption, {0, y}, {180, 34}, 22, ui::kWhite, Align::Right);
    };
    p.U_Name = ui::name_text(panel, "U_Name", {160, 130}, {320, 40}, 30, ui::kWhite, Align::Left).get<Text>();
    label("Played", 70);
    p.Game_Played = ui::text(panel, "Game_Played", "", {200, 70}, {200, 34}, 24, ui::kGold, Align::Left).get<Text>();
    label("Won", 20);
    p.Game_Won = ui::text(panel, "Game_Won", "", {200, 20}, {200, 34}, 24, ui::kGold, Align::Left).get<Text>();
    label("Chips", -30);
    p.Chips = ui::text(panel, "Chips", "", {200, -30}, {200, 34}, 24, ui::kGold, Align::Left).get<Text>();

    // The picture picker has a node of its own under the root, so closing the profile panel does
    // not deactivate it while a pick or an upload is still under way.
    Object& glry = ui::node(ui_root, "OpenGlry");
    auto& gallery = glry.add<OpenGlry>();
    ui::button(
        panel, "Change_Picture", "Change picture", {-220, -100}, {260, 60}, [&gallery] { gallery.Galry(); }, kBlue);
    ui::button(
        panel, "Edit", "Edit name", {160, -100}, {220, 60}, [&p] { p.On_Clk_Edit_Save_CLose("Edit"); }, kBlue);
    ui::button(
        panel, "Profile_Close", "X", {350, 230}, {64, 64}, [&menu] { menu.On_Clk_Profile("Close"); }, kGrey);
    ui::closes_on_back(panel, [&menu] { menu.On_Clk_Profile("Close"); });

    // The name editor is a child of the profile panel, so it disappears with the panel. It has its
    // own back handler, which cancels the edit and leaves the profile open.
    Object& editor = ui::popup(panel, "Edit_Popup", {560, 260});
    ui::text(editor, "Title", "New name", {0, 80}, {500, 40}, 28, ui::kGold);
    Object& field = ui::image(editor, "Edit", {0, 15}, {440, 56}, ui::kWhite, "input");
    auto& input = field.add<InputField>();
    input.character_limit = 20;
    input.placeholder = "Your name";
    p.Edit = &input;
    Object& send = ui::button(
        editor, "Send", "Save", {-110, -80}, {180, 60}, [&p] { p.On_Clk_Edit_Save_CLose("Save"); }, kGreen);
    p.Send = send.get<Button>();
    // The spelling "Cancell" is the key that On_Clk_Edit_Save_CLose is given here and from the
    // back handler; change it in one place and the others must follow.
    ui::button(
        editor, "Cancell", "Cancel", {110, -80}, {180, 60}, [&p] { p.On_Clk_Edit_Save_CLose("Cancell"); }, kGrey);
    ui::closes_on_back(editor, [&p] { p.On_Clk_Edit_Save_CLose("Cancell"); });
    editor.scale = {0, 0, 0};
    p.Edit_Popup = &editor;
    panel.set_active(false);

    if (Object* header = ui_root.find("Header")) {
        // A transparent button over the left end of the header, x -626 to -534: it takes the press
        // while what is drawn there stays visible.
        Object& open = ui::button(
            *header, "Profile_Open", "", {-580, 0}, {92, 92}, [&menu] { menu.On_Clk_Profile("Open"); }, ui::kClear);
        open.get<Image>()->color = ui::kClear;
    }
}
} // namespace

// Each builder works without the results of the others. What they share is the root, with the
// named nodes it must already hold, and the menu, whose fields the leaderboard and profile
// builders set.
void build_lobby_screens(Object& ui_root, Menu_UI& menu) {
    build_timed_reward(ui_root);
    if (Object* options = ui_root.find("Main_Options"))
        ui::button(
            *options, "Leaderboard_Open", "Leaderboard", {525, -170}, {210, 90},
            [&menu] { menu.For_Leader_Board("Open"); }, kBlue);
    build_leaderboard(ui_root, menu);
    build_chips_history(ui_root);
    build_profile(ui_root, menu);
    build_daily_bonus(ui_root);
}
