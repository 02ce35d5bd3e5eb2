#include "table/GameScene.h"

#include <cmath>
#include <string>

#include "common/IMGLoader.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "table/Anim_Maker.h"
#include "table/Bet_Handler.h"
#include "table/Chat_Bubble.h"
#include "table/Deal_Result.h"
#include "table/Game_Controller.h"
#include "table/Opp_Profile_Img.h"
#include "table/Player_Manager.h"
#include "table/Player_Profile_Img.h"
#include "table/Pop_Up_Manager_Game.h"
#include "table/Table_Chat_Manager.h"
#include "table/Time_Manager.h"

using namespace eng;

namespace {

// Every rank text the local server writes. Card sprites are named by code: rank, then suit letter ("10h"), and
// the highlighted face with "_hl" ("10h_hl").
const char* const kRanks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
const char* const kPredefinedMessages[] = {"Hello!",    "Good luck!", "Well played!",
                                           "Nice bet!", "Hurry up!",  "Thank you!"};

constexpr Vec2 kCardSize{50, 72};
constexpr Color kCardBack{1, 1, 1, 1};
constexpr Color kMark{0, 0, 0, 0.55f};
constexpr Color kAndarColor{0.85f, 0.3f, 0.25f, 1};
constexpr Color kBaharColor{0.25f, 0.45f, 0.85f, 1};

// Seat centres in ring order: the own seat at the bottom, then clockwise.
constexpr Vec2 kSeats[] = {{0, -130}, {-470, -110}, {-470, 150}, {470, 150}, {470, -110}};

std::vector<CardPicture> faces(const std::string& suit, const std::string& suffix) {
    std::vector<CardPicture> list;
    for (const char* rank : kRanks)
        list.push_back({rank, rank + suit + suffix});
    return list;
}

// A row's six landing places at the card pitch, centred on the row.
std::vector<float> card_places() {
    std::vector<float> places;
    for (int i = 0; i < 6; ++i)
        places.push_back(Game_Controller::kCardPitch * (static_cast<float>(i) - 2.5f));
    return places;
}

void card_template(Object& card) {
    card.size = kCardSize;
    card.add<Image>(std::string(), kCardBack);
}

// A coin's or a bet badge's amount.
void amount_text(Object& holder, Vec2 size, int font_size, Color color) {
    auto* t = ui::text(holder, "Amount", "", {}, size, font_size, color).get<Text>();
    t->bold = true;
    t->one_line = true;
}

void coin_template(Object& coin) {
    coin.size = {44, 44};
    coin.add<Image>("coin", ui::kGold).round = true;
    // Across the coin's face at its widest: bold as the table's other figures, made smaller for a long amount.
    amount_text(coin, {42, 20}, 14, ui::kBlack);
}

Object& badge(Object& seat, const std::string& name, Vec2 pos, Color color) {
    Object& b = ui::image(seat, name, pos, {72, 26}, color, "badge");
    amount_text(b, {60, 24}, 16, ui::kWhite);
    b.set_active(false);
    return b;
}

Chat_Bubble& bubble(Object& holder, Vec2 size, Color color, Align align) {
    auto& chat = holder.add<Chat_Bubble>();
    Object& back = ui::image(holder, "Bubble", {}, size, color, "bubble");
    Object& msg = ui::text(back, "Msg", "", {}, {size.x - 20, size.y - 10}, 18, ui::kBlack, align);
    chat.parent = &back;
    chat.Msg = msg.get<Text>();
    return chat;
}

template <class Widget>
Widget& seat(Object& players, const std::string& name, Vec2 pos, Object& scaler, Object& board,
             const std::shared_ptr<ObjectPool>& coins) {
    IMGLoader& picture = IMGLoader::Build(players, name, pos.x, pos.y, 100);
    Object& o = picture.object();
    picture.PP->sprite = "invite";
    auto& widget = o.add<Widget>();
    auto& timer = o.add<Time_Manager>();
    o.add<Button>().add_listener([&widget] { widget.On_Clk_Profile(); });
    widget.gameBoardScaler = &scaler;
    widget.gameBoard = &board;
    widget.Profile_Pic = &picture;
    // Below the turn ring (56 from the centre), not under it.
    widget.Profile_Name = ui::name_text(o, "Profile_Name", {0, -72}, {160, 24}, 18).get<Text>();
    // Above the turn ring (56 from the centre).
    widget.Andar_Bid = &badge(o, "Andar_Bid", {-40, 71}, kAndarColor);
    widget.Bahar_Bid = &badge(o, "Bahar_Bid", {40, 71}, kBaharColor);
    Object& sit = ui::image(o, "Sit_here_Anim", {}, {100, 100}, ui::kWhite, "sit_here");
    sit.set_active(false);
    widget.Sit_here_Anim = &sit;
    widget.Coins = coins;
    widget.Andar_Bid_Sprite = "coin_andar";
    widget.Bahar_Bid_Sprite = "coin_bahar";

    Object& ring = ui::image(o, "Timer_IMG", {}, {112, 112}, ui::kWhite, "ring_green");
    ring.get<Image>()->fill_method = FillMethod::Radial;
    ring.set_active(false);
    timer.Timer_IMG = ring.get<Image>();
    timer.Green = "ring_green";
    timer.Yellow = "ring_yellow";
    timer.Red = "ring_red";
    // Over the picture's middle: clear of the bet badges above it and the name below.
    Object& win = ui::image(o, "Win", {0, 0}, {90, 40}, ui::kGold, "win");
    win.set_active(false);
    timer.Win = &win;

    Object& chat = ui::node(o, "Chat_Indi", {0, 110}, {220, 60});
    widget.Chat_Indi = &bubble(chat, {220, 60}, ui::kWhite, Align::Center);
    widget.Chat_Indi->Msg->rich = false; // a player's message, personal or not, is shown as written
    chat.set_active(false);
    return widget;
}

void chat_line(Object& line, bool own) {
    // Inside the log, which is 450 wide: own lines keep to its right, the others' to its left.
    line.size = {430, 60};
    auto& chat =
        bubble(line, {340, 60}, own ? Color{0.8f, 0.95f, 0.75f, 1} : ui::kWhite, own ? Align::Right : Align::Left);
    chat.Msg->rich = false; // what players wrote (and another's name) is shown as written
    chat.Stays = true;      // the log keeps its lines; only the bubbles over the seats go after 2 s
}

Object& closed_popup(Object& parent, const std::string& name, Vec2 size) {
    Object& p = ui::image(parent, name, {}, size, ui::kPanel, "panel");
    p.scale = {0, 0, 0};
    return p;
}

void build_cards(Object& table, Game_Controller& gc) {
    gc.Spades = faces("s", "");
    gc.Clubs = faces("c", "");
    gc.Hearts = faces("h", "");
    gc.Diomonds = faces("d", "");
    gc.Selected_Spades = faces("s", "_hl");
    gc.Selected_Clubs = faces("c", "_hl");
    gc.Selected_Hearts = faces("h", "_hl");
    gc.Selected_Diomonds = faces("d", "_hl");
    gc.Card_Pool = ObjectPool::make(card_template);
    gc.Positions_Cards = card_places();

    const float lane_width = Game_Controller::kCardPitch * 6;
    for (bool andar : {true, false}) {
        const float y = andar ? Game_Controller::kAndarY : Game_Controller::kBaharY;
        // Clips the cards that slide out to the left: a card gone one pitch past the first place lies wholly
        // outside it, so no sliver of it shows at the edge.
        Object& lane = ui::image(table, andar ? "Andar_Lane" : "Bahar_Lane", {0, y}, {lane_width + 4, 86},
                                 Color{0, 0, 0, 0.25f}, "lane");
        lane.add<ScrollView>();
        Object& row = ui::node(lane, andar ? "Andar" : "Bahar", {}, {lane_width, 86});
        (andar ? gc.Andar : gc.Bahar) = &row;
        ui::text(table, andar ? "Andar_Label" : "Bahar_Label", andar ? "ANDAR" : "BAHAR", {240, y}, {120, 40}, 26,
                 andar ? kAndarColor : kBaharColor);
    }

    Object& main_card = ui::image(table, "Main_Card", {-295, 99}, {70, 100});
    main_card.get<Image>()->enabled = false;
    gc.Main_Card = &main_card;
    Object& flying = ui::image(table, "For_card_anim", {0, 201}, kCardSize);
    flying.set_active(false);
    gc.For_card_anim = &flying;

    Object& banner = ui::image(table, "Countdown", {0, 262}, {520, 52}, ui::kPanel, "banner");
    gc.Timer_Txt = ui::text(banner, "Timer_Txt", "", {}, {500, 44}, 26, ui::kGold).get<Text>();
    banner.set_active(false);
}

void build_seats(Object& table, Object& scaler, Object& board) {
    Object& node = ui::node(table, "Player_Manager", {}, {1280, 720});
    auto& manager = node.add<Player_Manager>();
    for (int slot = 0; slot < 10; ++slot)
        manager.Positions_List.push_back(slot);
    // The seats' coins come from one pool: a coin that lands is the next bet's coin.
    const auto coins = ObjectPool::make(coin_template);
    manager.Players.push_back(&seat<Player_Profile_Img>(node, "0", kSeats[0], scaler, board, coins).object());
    for (int i = 1; i < 5; ++i) {
        auto& opp = seat<Opp_Profile_Img>(node, std::to_string(i), kSeats[i], scaler, board, coins);
        opp.Invite_Frnd = "invite";
        manager.Players.push_back(&opp.object());
    }
}

void build_result(Object& table) {
    Object& node = ui::node(table, "Deal_Result", {}, {1280, 720});
    auto& result = node.add<Deal_Result>();
    // In the countdown banner's place, clear of the deck the cards fly from.
    result.Countdown = table.find("Countdown");
    Object& winner = ui::image(node, "Winner", {0, 262}, {400, 52}, ui::kPanel, "banner");
    result.Winner_Txt = ui::text(winner, "Winner_Txt", "", {}, {380, 44}, 28, ui::kGold).get<Text>();
    result.Winner_Txt->bold = true;
    result.Winner = &winner;
    // Rises beside the own seat, clear of its badges.
    Object& own = ui::text(node, "Own_Result", "", {kSeats[0].x + 200, kSeats[0].y - 10}, {200, 56}, 44);
    own.get<Text>()->bold = true;
    result.Own_Result = &own;
}

void build_bet_panel(Object& footer) {
    Object& panel = ui::image(footer, "Bet_Handler", {0, Bet_Handler::kClosedY}, {760, 100}, ui::kPanel, "panel");
    auto& bets = panel.add<Bet_Handler>();
    for (bool andar : {true, false}) {
        const float x = andar ? -190.0f : 190.0f;
        const std::string side = andar ? "Andar" : "Bahar";
        Object& minus = ui::button(panel, side + "_Minus", "-", {x - 130, 0}, {50, 50},
                                   [&bets, side] { bets.On_Clk_Minus_Buttons(side); });
        Object& amount = ui::text(panel, side + "_Text", "", {x - 60, 0}, {90, 40}, 24, ui::kGold);
        Object& plus = ui::button(panel, side + "_Plus", "+", {x + 10, 0}, {50, 50},
                                  [&bets, side] { bets.On_Clk_Plus_Buttons(side); });
        Object& bet = ui::button(panel, andar ? "Andar_Bet" : "Bahar_bet", side, {x + 110, 0}, {130, 56}, {},
                                 andar ? kAndarColor : kBaharColor);
        Object& minus_mark =
            ui::image(panel, andar ? "Disable_Minus_andar" : "Disable_Minus_bahar", {x - 130, 0}, {50, 50}, kMark);
        Object& plus_mark =
            ui::image(panel, andar ? "Disbale_Plus_andar" : "Disbale_Plus_bahar", {x + 10, 0}, {50, 50}, kMark);
        (andar ? bets.Andar_Minus : bets.Bahar_Minus) = minus.get<Button>();
        (andar ? bets.Andar_Text : bets.Bahar_Text) = amount.get<Text>();
        (andar ? bets.Andar_Plus : bets.Bahar_Plus) = plus.get<Button>();
        (andar ? bets.Andar_Bet : bets.Bahar_bet) = bet.get<Button>();
        (andar ? bets.Disable_Minus_andar : bets.Disable_Minus_bahar) = &minus_mark;
        (andar ? bets.Disbale_Plus_andar : bets.Disbale_Plus_bahar) = &plus_mark;
    }
}

void build_chat(Object& popups, Pop_Up_Manager_Game& manager) {
    Object& window = closed_popup(popups, "Table_Chat_Manager", {780, 480});
    window.position.y = 40;
    auto& chat = window.add<Table_Chat_Manager>();
    for (const char* m : kPredefinedMessages)
        chat.Predefine_Messages.push_back(m);
    chat.Message_Template = [](Object& b) {
        b.size = {250, 48};
        b.add<Image>("button", ui::kButton);
        b.add<Button>();
        ui::text(b, "Text", "", {}, {240, 40}, 20);
    };
    // Phrases on the left, the lines and the entry on the right, all inside the panel's 390 x 240 half-size.
    chat.Parent = &ui::node(window, "Parent", {-240, 0}, {260, 400});
    chat.Chat_Parent = &ui::image(window, "Chat_Parent", {135, 30}, {450, 300}, Color{0, 0, 0, 0.3f});
    Object& input = ui::image(window, "Enter_Message", {75, -180}, {330, 52}, ui::kWhite, "input");
    chat.Enter_Message = &input.add<InputField>();
    chat.Enter_Message->placeholder = "Type a message";
    chat.Enter_Message->character_limit = 300;
    chat.Enter_Message->on_submit = [&chat](const std::string&) { chat.On_Clk_Send(); };
    chat.Send =
        ui::button(window, "Send", "Send", {305, -180}, {110, 52}, [&chat] { chat.On_Clk_Send(); }).get<Button>();
    ui::button(window, "Chat_Close", "X", {350, 205}, {50, 50}, [&chat] { chat.Open_Close(false); });
    ui::closes_on_back(window, [&chat] { chat.Open_Close(false); });
    chat.Own_Line_Template = [](Object& line) { chat_line(line, true); };
    chat.Other_Line_Template = [](Object& line) { chat_line(line, false); };
    manager.PopUp_List.push_back(&window);
}

void build_popups(Object& table) {
    Object& node = ui::node(table, "Pop_Up_Manager_Game", {}, {1280, 720});
    auto& popups = node.add<Pop_Up_Manager_Game>();
    // The popup stack dims the table under the topmost popup and keeps clicks from it; this mark only follows
    // whether the popups asked for the dimming.
    Object& shade = ui::node(node, "Black_Layer", {}, {1280, 720});
    shade.set_active(false);
    popups.Black_Layer = &shade;

    Object& leave = closed_popup(node, "Alert_Popup", {600, 300});
    ui::text(leave, "Title", "Do you want to leave the table?", {0, 60}, {560, 50}, 28, ui::kGold);
    ui::button(leave, "Yes", "Yes", {-110, -60}, {180, 60}, [&popups] { popups.On_Clk_Alert_Popup_Option("Yes"); });
    ui::button(leave, "No", "No", {110, -60}, {180, 60}, [&popups] { popups.On_Clk_Alert_Popup_Option("No"); });
    ui::closes_on_back(leave, [&popups] { popups.On_Clk_Alert_Popup_Option("No"); });
    popups.PopUp_List.push_back(&leave);

    // The player profile and the friend invitation windows, named after the controllers the social screens put on them.
    for (const char* name : {"Player_Profile_Game", "Invite_friend_Manager"}) {
        const int index = static_cast<int>(popups.PopUp_List.size());
        Object& p = closed_popup(node, name, {720, 480});
        auto close = [&popups, index] {
            popups.Close(index);
            if (popups.Black_Layer)
                popups.Black_Layer->set_active(false);
        };
        ui::button(p, std::string(name) + "_Close", "X", {320, 200}, {50, 50}, close);
        ui::closes_on_back(p, close);
        popups.PopUp_List.push_back(&p);
    }

    build_chat(node, popups);

    Object& info = closed_popup(node, "Info_Popup", {560, 300});
    ui::text(info, "Title", "Table Information", {0, 105}, {500, 44}, 28, ui::kGold);
    popups.Boot_Amount = ui::text(info, "Boot_Amount", "", {0, 40}, {500, 36}, 24).get<Text>();
    popups.Min = ui::text(info, "Min", "", {0, -5}, {500, 36}, 24).get<Text>();
    popups.Max = ui::text(info, "Max", "", {0, -50}, {500, 36}, 24).get<Text>();
    ui::button(info, "Info_Close", "OK", {0, -110}, {160, 50}, [&popups] { popups.On_Clk_Info(0); });
    ui::closes_on_back(info, [&popups] { popups.On_Clk_Info(0); });
    popups.PopUp_List.push_back(&info);
}

void build_menu(Object& table, Game_Controller& gc) {
    Object& menu = ui::node(table, "Menu_Popup", {Game_Controller::kMenuShutX, 0}, {1280, 720});
    gc.Menu_Popup = &menu;
    ui::button(
        menu, "Menu_Shade", "", {}, {1280, 720}, [&gc] { gc.Open_Close_Anim(Game_Controller::kMenuShutX); },
        ui::kShade);
    Object& panel = ui::image(menu, "Menu_Panel", {-460, 0}, {360, 720}, ui::kPanel, "panel");
    auto option = [&panel](const std::string& name, const std::string& caption, float y, std::function<void()> fn) {
        return &ui::button(panel, name, caption, {0, y}, {280, 60}, std::move(fn));
    };
    // The menu options by their numbers: 1 leave, 2 stand up, 3 switch table.
    auto menu_option = [](int n) {
        return [n] {
            if (Pop_Up_Manager_Game::Inst)
                Pop_Up_Manager_Game::Inst->On_Clk_Menu_Options(n);
        };
    };
    option("Leave_Table", "Leave Table", 230, menu_option(1));
    option("Stand_Up", "Stand Up", 150, menu_option(2));
    option("Switch_Table", "Switch Table", 70, menu_option(3));
    option("Table_Info", "Table Info", -10, [] {
        if (Pop_Up_Manager_Game::Inst)
            Pop_Up_Manager_Game::Inst->On_Clk_Info(1);
    });
    Object* vibration = option("V", "Vibration", -90, [&gc] { gc.OnClkPause_Options("V"); });
    Object* sound = option("S", "Sound", -170, [&gc] { gc.OnClkPause_Options("S"); });
    gc.Vibration_Off = &ui::on_off_mark(*vibration, "Vibration_Off");
    gc.Sound_Off = &ui::on_off_mark(*sound, "Sound_Off");
    option("Close_Menu", "Close", -280, [&gc] { gc.Open_Close_Anim(Game_Controller::kMenuShutX); });
    // Its own shade closes it on a tap beside the panel.
    ui::closes_on_back(
        menu, [&gc] { gc.Open_Close_Anim(Game_Controller::kMenuShutX); },
        [&menu] { return std::fabs(menu.position.x - Game_Controller::kMenuShutX) > 1; })
        .dims = false;
}

void build_anim_maker(Object& table) {
    // The spare single-row animator, bound to a control of its own and kept out of sight.
    Object& node = ui::node(table, "Anim_Maker", {0, -40}, {400, 100});
    auto& maker = node.add<Anim_Maker>();
    maker.Card_Pool = ObjectPool::make(card_template);
    maker.Parent = &ui::node(node, "Anim_Row", {}, {330, 86});
    Object& flying = ui::image(node, "Anim_Card", {0, 201}, kCardSize, kCardBack, "card_back");
    flying.set_active(false);
    maker.Main_Card = &flying;
    maker.Positions_Cards = card_places();
    ui::button(node, "Bet_Card_Anim", "Deal", {0, -80}, {120, 44}, [&maker] { maker.Bet_Card_Anim(); });
    node.set_active(false);
}

} // namespace

void build_game_scene(Object& root) {
    ui::image(root, "Background", {}, {1280, 720}, ui::kFelt, "felt");
    Object& table = ui::node(root, "Game_Controller", {}, {1280, 720});
    auto& gc = table.add<Game_Controller>();

    Object& scaler = ui::node(table, "Board_Scaler", {}, {1280, 720});
    Object& board = ui::image(table, "Board", {}, {1280, 720}, ui::kWhite, "table");
    build_cards(table, gc);
    build_seats(table, scaler, board);
    build_result(table);

    ui::button(table, "Menu", "Menu", {-580, 320}, {110, 56}, [&gc] { gc.Open_Close_Anim(0); });
    ui::image(table, "Chips_Icon", {-480, 320}, {40, 40}, ui::kGold, "coin");
    gc.Chips = ui::text(table, "Chips", "0", {-370, 320}, {180, 40}, 26, ui::kGold, Align::Left).get<Text>();
    gc.SwitchTableButton = &ui::button(table, "SwitchTableButton", "Switch Table", {540, 320}, {190, 56}, [] {
        if (Pop_Up_Manager_Game::Inst)
            Pop_Up_Manager_Game::Inst->On_Clk_Menu_Options(3);
    });
    // In the top bar: clear of the seats' bet badges below it.
    ui::button(table, "Chat", "Chat", {380, 320}, {110, 56}, [] {
        if (Table_Chat_Manager::Inst)
            Table_Chat_Manager::Inst->Open_Close(true);
    });

    // The popups are drawn above the footer and its betting panel (they are popups of the stack).
    build_popups(table);
    Object& footer = ui::image(table, "Footer", {0, -320}, {1280, 80}, ui::kPanel, "footer");
    gc.Footer = &footer;
    build_bet_panel(footer);
    gc.StendUpButton = &ui::button(footer, "StendUpButton", "Stand Up", {540, 0}, {170, 56}, [] {
        if (Pop_Up_Manager_Game::Inst)
            Pop_Up_Manager_Game::Inst->On_Clk_Menu_Options(2);
    });
    build_menu(table, gc);
    build_anim_maker(table);

    Object& loader = ui::image(table, "Loader", {}, {1280, 720}, ui::kShade);
    loader.add<Button>();
    ui::image(loader, "Spinner", {}, {80, 80}, ui::kWhite, "spinner");
    loader.layer = Layer::Busy; // over every popup
    loader.set_active(false);
    gc.Loader = &loader;
}
