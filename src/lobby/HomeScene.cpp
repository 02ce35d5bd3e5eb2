/*
 * Builds the lobby's object tree in code and wires it to one Menu_UI. build_home_scene creates
 * that controller first; the builders then add one part of the screen each, store the objects the
 * controller needs in its fields, and give the buttons handlers that call back into it. The
 * handlers hold references to the controller and to scene objects, so these must live as long as
 * the buttons do. Popups are left hidden at the end of their builder, and the busy overlay is
 * built last.
 */
#include "lobby/HomeScene.h"

#include "common/IMGLoader.h"
#include "common/Palette.h"
#include "lobby/Custom_Adds.h"
#include "lobby/IAP_Tile_Indi.h"
#include "lobby/LobbyScreens.h"
#include "lobby/Menu_UI.h"
#include "lobby/Private_Table_Manager.h"
#include "lobby/Rotate.h"
#include "lobby/Rotation_Constant.h"
#include "lobby/Select_Table_Pre.h"
#include "lobby/StorePage.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/World.h"

using namespace eng;

namespace {
using namespace Palette;

// Boot values a private table may have (the local server accepts any whole number from 1).
const std::vector<std::string> kPrivateBootValues{"100", "500", "1000", "5000", "10000", "50000"};

// A popup's close button: hides the popup.
void close_button(Menu_UI& menu, Object& popup, Vec2 pos) {
    ui::button(
        popup, "Close", "X", pos, {64, 64}, [&menu, &popup] { menu.On_Close(popup); }, kGrey);
    // The back key takes the same path as the button, so both close the popup through On_Close.
    ui::closes_on_back(popup, [&menu, &popup] { menu.On_Close(popup); });
}

void build_header(Object& parent, Menu_UI& menu) {
    Object& header = ui::image(parent, "Header", {0, 310}, {1280, 100}, Color{0, 0, 0, 0.35f});
    menu.Profile_Picture = &IMGLoader::Build(header, "Profile_Picture", -580, 0, 80);
    menu.img1 = ui::image(header, "img1", {-580, 0}, {92, 92}, ui::kGold, "avatar_frame").get<Image>();
    menu.Profile_Name =
        ui::name_text(header, "Profile_Name", {-410, 18}, {240, 36}, 26, ui::kWhite, Align::Left).get<Text>();
    Object& coin = ui::image(header, "Chips_Icon", {-515, -22}, {30, 30}, ui::kGold, "coin");
    coin.add<Rotate>();
    menu.Profile_Chips =
        ui::text(header, "Profile_Chips", "", {-400, -22}, {200, 34}, 26, ui::kGold, Align::Left).get<Text>();
    ui::button(
        header, "Store", "Store", {390, 0}, {150, 60}, [&menu] { menu.On_IAp(); }, kGreen);
    ui::button(
        header, "Menu_Open", "Menu", {560, 0}, {130, 60}, [&menu] { menu.Open_Close_Anim(Menu_UI::kMenuOpenX); },
        kGrey);
    // The menu keeps the badge itself, not its text, so hiding the badge hides the count with it.
    // It starts hidden with a count of 0.
    Object& badge = ui::image(header, "Notification_Counter", {615, 30}, {34, 34}, ui::kButton, "badge");
    ui::text(badge, "Count", "0", {}, {34, 34}, 20);
    badge.set_active(false);
    menu.Notification_Counter = &badge;
}

void build_main_options(Object& parent, Menu_UI& menu) {
    Object& options = ui::node(parent, "Main_Options", {0, 0}, {1280, 520});
    // Builds one option button. The name identifies the object and the key is what Main_Options
    // receives; the key is captured by value because the parameter is gone by the time of a click.
    auto option = [&](const std::string& name, const std::string& key, const std::string& caption, Vec2 pos, Vec2 size,
                      Color color) -> Object& {
        return ui::button(
            options, name, caption, pos, size, [&menu, key] { menu.Main_Options(key); }, color);
    };
    option("Play_Now", "Play_Now", "Play Now", {-340, 40}, {300, 220}, ui::kButton);
    option("Tables", "Tables", "Tables", {0, 40}, {300, 220}, kBlue);
    option("Private_Table", "Private_Table", "Private Table", {340, 40}, {300, 220}, kGreen);
    // The script driver's paths have no spaces: the companion game's key keeps its own. It opens the store's page,
    // so it is there only when a store address is set (the built-in one is an example that leads nowhere).
    if (!world().services().settings->get_string(StorePage::kStoreBaseKey).empty())
        option("Lumo_Varki", "Lumo Varki", "Play Lumo Varki", {-200, -170}, {340, 90}, kGrey);
    // Starts disabled; Ad_Btn keeps the pointer through which the menu can enable it.
    Object& ad = option("Ad_Btn", "Ad", "Free 100 chips", {200, -170}, {340, 90}, ui::kGold);
    menu.Ad_Btn = ad.get<Button>();
    menu.Ad_Btn->interactable = false;
}

void build_table_list(Object& parent, Menu_UI& menu) {
    Object& screen = ui::popup(parent, "Select_Table_Screen", {980, 620});
    ui::text(screen, "Title", "Tables", {0, 270}, {600, 50}, 36, ui::kGold);
    ui::text(screen, "Chips_Label", "Your chips:", {-300, 215}, {200, 34}, 22, ui::kWhite, Align::Right);
    menu.Chips_Select_Table =
        ui::text(screen, "Chips_Select_Table", "", {-100, 215}, {200, 34}, 24, ui::kGold, Align::Left).get<Text>();
    Object& list = ui::node(screen, "Select_Table_Parent", {0, -60}, {900, 480});
    list.add<ScrollView>();
    menu.Select_Table_Parent = &list;
    // Turns an empty object into a row and leaves its parts in Select_Table_Pre, so that the data
    // can be filled in afterwards. It captures nothing, so it can be called for as long as the
    // menu keeps it.
    menu.Select_Table_Row = [](Object& row) {
        row.size = {860, 76};
        row.add<Image>("row", kRow);
        auto& pre = row.add<Select_Table_Pre>();
        pre.Name = ui::text(row, "Name", "", {-200, 0}, {400, 40}, 26, ui::kWhite, Align::Left).get<Text>();
        pre.Boot_Value = ui::text(row, "Boot_Value", "", {130, 0}, {200, 40}, 26, ui::kGold).get<Text>();
        pre.Select_Btn = ui::button(row, "Select_Btn", "Join", {340, 0}, {140, 56}, nullptr, kGreen).get<Button>();
    };
    close_button(menu, screen, {450, 270});
    screen.set_active(false);
    menu.Select_Table_Screen = &screen;
}

// The manager sits on an inner body, while the screen around it is what the menu holds. The
// buttons call the manager directly, so changing the boot value or creating a table does not pass
// through Menu_UI here.
void build_private_table(Object& parent, Menu_UI& menu) {
    Object& screen = ui::popup(parent, "Private_Table_Screen", {760, 460});
    Object& body = ui::node(screen, "Private_Table_Manager", {}, {760, 460});
    auto& manager = body.add<Private_Table_Manager>();
    // Set before the slider is made, because the slider's range comes from the list's size.
    manager.Value_List = kPrivateBootValues;
    ui::text(body, "Title", "Private Table", {0, 180}, {600, 50}, 36, ui::kGold);
    ui::text(body, "Coin_Label", "Your chips:", {-120, 110}, {220, 34}, 22, ui::kWhite, Align::Right);
    manager.Coin_Txt = ui::text(body, "Coin_Txt", "", {90, 110}, {200, 34}, 24, ui::kGold, Align::Left).get<Text>();
    ui::text(body, "Boot_Label", "Boot value", {0, 50}, {300, 30}, 22);
    manager.Boot_Txt = ui::text(body, "Boot_Txt", "", {0, 5}, {300, 50}, 40, ui::kGold).get<Text>();
    Object& slider = ui::image(body, "Sli", {0, -60}, {440, 24}, kGrey, "slider");
    auto& sli = slider.add<Slider>();
    sli.min = 0;
    // Slider positions are indexes into Value_List: six values give 0 to 5. The list must not be
    // empty, or the unsigned subtraction would wrap round to a huge maximum.
    sli.max = static_cast<float>(manager.Value_List.size() - 1);
    // Without whole steps the slider could rest between two list entries.
    sli.whole_numbers = true;
    manager.Sli = &sli;
    ui::button(
        body, "Boot_Down", "-", {-270, -60}, {60, 60}, [&manager] { manager.Step(-1); }, kGrey);
    ui::button(
        body, "Boot_Up", "+", {270, -60}, {60, 60}, [&manager] { manager.Step(1); }, kGrey);
    ui::button(
        body, "Create", "Create Table", {0, -160}, {300, 70}, [&manager] { manager.On_Clk_Create_Table(); }, kGreen);
    ui::button(
        body, "Close", "X", {340, 190}, {64, 64}, [&manager] { manager.On_Clk_Close(); }, kGrey);
    // Back goes through the manager's own close, as the X does, and not through the On_Close used
    // by the table list and the store.
    ui::closes_on_back(screen, [&manager] { manager.On_Clk_Close(); });
    screen.set_active(false);
    menu.Private_Table_Screen = &screen;
}

// The side menu is not deactivated here like the popups. It starts parked at kMenuClosedX, and its
// close button and the back key send it there again through Open_Close_Anim.
void build_side_menu(Object& parent, Menu_UI& menu) {
    Object& side = ui::image(parent, "Menu_Setting", {Menu_UI::kMenuClosedX, 0}, {420, 720}, ui::kPanel, "panel");
    menu.Menu_Setting = &side;
    ui::text(side, "Title", "Settings", {0, 310}, {380, 50}, 34, ui::kGold);
    menu.img2 = ui::image(side, "img2", {0, 230}, {90, 90}, ui::kWhite, "avatar_small").get<Image>();
    menu.Settng_UID = ui::text(side, "Settng_UID", "", {0, 160}, {380, 34}, 22).get<Text>();
    auto setting = [&](const std::string& key, const std::string& caption, float y) -> Object& {
        return ui::button(
            side, key, caption, {0, y}, {320, 64}, [&menu, key] { menu.OnClkPause_Options(key); }, kBlue);
    };
    Object& sound = setting("S", "Sound", 80);
    menu.Sound_Off = &ui::on_off_mark(sound, "Sound_Off");
    Object& vibration = setting("V", "Vibration", 0);
    menu.Vibration_Off = &ui::on_off_mark(vibration, "Vibration_Off");
    // Built apart from the other settings because its object name differs from its option, and its
    // look comes from the Login_FB sprite set below instead of a caption.
    Object& fb = ui::button(
        side, "FB_Btn", "", {0, -80}, {320, 64}, [&menu] { menu.OnClkPause_Options("Login_Logout"); },
        Color{1, 1, 1, 1});
    menu.FB_Btn = fb.get<Image>();
    menu.FB_Btn->sprite = menu.Login_FB;
    // The privacy policy address is a setting, empty by default: no button until there is somewhere to go.
    if (!world().services().settings->get_string(StorePage::kPrivacyKey).empty())
        setting("Privacy_Policy", "Privacy Policy", -160);
    ui::button(
        side, "Menu_Close", "Close", {0, -300}, {200, 60}, [&menu] { menu.Open_Close_Anim(Menu_UI::kMenuClosedX); },
        kGrey);
    // The side menu is closed by position, so the back key needs a test of its own: the menu
    // counts as open once it stands more than 1 unit left of its closed position. At half a unit
    // left it still counts as closed.
    ui::closes_on_back(
        side, [&menu] { menu.Open_Close_Anim(Menu_UI::kMenuClosedX); },
        [&side] { return side.position.x < Menu_UI::kMenuClosedX - 1; });
}

void build_store(Object& parent, Menu_UI& menu) {
    Object& store = ui::popup(parent, "IAP", {1000, 520});
    ui::text(store, "Title", "Store", {0, 220}, {600, 50}, 36, ui::kGold);
    ui::text(store, "Note", "Chips cannot be bought in this version: win them at the tables.", {0, 178}, {900, 30}, 22);
    struct Pack {
        const char* chips;
        const char* elite;
        const char* price;
    };
    // The loop below runs over exactly these four packs; a fifth would need a new bound and new
    // tile positions.
    const Pack packs[] = {{"10,000", "+1,000 elite", "0.99"},
                          {"60,000", "+6,000 elite", "4.99"},
                          {"150,000", "+15,000 elite", "9.99"},
                          {"400,000", "+40,000 elite", "19.99"}};
    Object& tiles = ui::node(store, "Tiles", {0, -20}, {960, 360});
    for (int i = 0; i < 4; ++i) {
        // Tiles stand at -360, -120, 120 and 360; at 220 wide they leave gaps of 20.
        Object& tile = ui::image(tiles, "IAP_Tile_Indi_" + std::to_string(i + 1), {-360.0f + 240.0f * i, 0}, {220, 340},
                                 kRow, "tile");
        auto& t = tile.add<IAP_Tile_Indi>();
        t.Coin_Symbol = ui::image(tile, "Coin_Symbol", {0, 90}, {90, 90}, ui::kGold, "coin_pile").get<Image>();
        t.Chips_Amount = ui::text(tile, "Chips_Amount", packs[i].chips, {0, 10}, {200, 40}, 28, ui::kGold).get<Text>();
        t.Elite_Player_Chips =
            ui::text(tile, "Elite_Player_Chips", packs[i].elite, {0, -30}, {200, 30}, 20).get<Text>();
        t.Amount = ui::text(tile, "Amount", packs[i].price, {0, -75}, {200, 34}, 24).get<Text>();
        // Display only: there is no purchase, so the button is shown disabled.
        t.Buy_Now = ui::button(tile, "Buy_Now", "Not for sale", {0, -130}, {180, 50}, nullptr, kGrey).get<Button>();
        t.Buy_Now->interactable = false;
    }
    close_button(menu, store, {460, 220});
    store.set_active(false);
    menu.IAP = &store;
}

// The result popup has its own close handler in the menu, shared by the OK button and the back
// key. Custom_Adds sits on the inner content node, so it updates only while the popup is active
// and can tell a new showing by the gap.
void build_win_loss(Object& parent, Menu_UI& menu) {
    Object& popup = ui::popup(parent, "Win_Loss", {820, 520});
    Object& content = ui::node(popup, "Custom_Adds", {0, 40}, {820, 400});
    Custom_Adds::Build(content, 3);
    // Tiles are 190 high around -40, so they end at 55, and the header starts at 120; at 72 with
    // height 30 this label spans 57 to 87 and touches neither.
    ui::text(content, "More_Games", "More games", {0, 72}, {400, 30}, 22, ui::kGold);
    ui::button(
        popup, "Close", "OK", {0, -200}, {200, 64}, [&menu] { menu.On_Clk_Winloss_Close(); }, kGreen);
    // Shown on the return from a table, as the daily bonus may be: one after the other.
    ui::closes_on_back(popup, [&menu] { menu.On_Clk_Winloss_Close(); }).waits_turn = true;
    popup.set_active(false);
    menu.Win_Loss = &popup;
}

// Both answers go to Alert_Pop_Op, true for Yes and false for No; the back key counts as No.
void build_alert(Object& parent, Menu_UI& menu) {
    Object& alert = ui::popup(parent, "Alert", {560, 260});
    ui::text(alert, "Title", "Exit the game?", {0, 60}, {500, 50}, 34, ui::kGold);
    ui::button(alert, "Yes", "Yes", {-120, -60}, {180, 64}, [&menu] { menu.Alert_Pop_Op(true); });
    ui::button(
        alert, "No", "No", {120, -60}, {180, 64}, [&menu] { menu.Alert_Pop_Op(false); }, kGrey);
    // Closed by scaling: it rests at scale 0 until the back key opens it.
    alert.scale = {0, 0, 0};
    ui::closes_on_back(alert, [&menu] { menu.Alert_Pop_Op(false); });
    menu.Alert = &alert;
}

void build_loader(Object& parent, Menu_UI& menu) {
    Object& loader = ui::node(parent, "Loader", {}, {1280, 720});
    Object& shade = ui::image(loader, "Shade", {}, {1280, 720}, ui::kShade);
    // A button without an action across the whole screen, so that presses land on it and not on
    // what lies beneath.
    shade.add<Button>();
    Object& spinner = ui::image(loader, "Spinner", {}, {96, 96}, ui::kWhite, "spinner");
    spinner.add<Rotation_Constant>().spinSpeed = -360;
    ui::text(loader, "Text", "Please wait...", {0, -90}, {400, 40}, 24);
    loader.layer = Layer::Busy; // over every popup
    loader.set_active(false);
    menu.Loader = &loader;
}
} // namespace

void build_home_scene(Object& root, const std::function<void(Object& ui_root, HomeView& home)>& built_in) {
    ui::image(root, "Background", {}, {1280, 720}, Color{0.12f, 0.08f, 0.2f, 1}, "home");
    Object& ui_root = ui::node(root, "Menu_UI", {}, {1280, 720});
    auto& menu = ui_root.add<Menu_UI>();
    ui::text(ui_root, "Title", "Kalvo-Tenri", {0, 230}, {600, 60}, 44, ui::kGold);
    build_header(ui_root, menu);
    build_main_options(ui_root, menu);
    build_table_list(ui_root, menu);
    build_private_table(ui_root, menu);
    build_store(ui_root, menu);
    build_win_loss(ui_root, menu);
    build_side_menu(ui_root, menu);
    build_lobby_screens(ui_root, menu);
    build_alert(ui_root, menu);
    // An empty function is allowed and adds nothing; calling it unchecked would throw
    // std::bad_function_call.
    if (built_in)
        built_in(ui_root, menu);
    build_loader(ui_root, menu);
}
