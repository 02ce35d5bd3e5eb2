/*
 * Builds the friends screen and the notification screen and wires them to their managers. Row
 * layouts are handed over as functions that run later, once for each row. The click handlers hold
 * references or pointers to components, which must live as long as the buttons do. Both screens
 * are hidden at the end of their construction and open through the header buttons, which come last
 * because they look the managers up by object path.
 */
#include "social/SocialHome.h"

#include "common/HomeView.h"
#include "common/IMGLoader.h"
#include "common/Palette.h"
#include "common/TabHighlight.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "social/Friend_List_Manager.h"
#include "social/Friend_List_Row.h"
#include "social/Friend_Request_Row.h"
#include "social/Notification_Manager.h"
#include "social/Notification_Row.h"

using namespace eng;
using namespace Palette;

namespace {
constexpr Vec2 kRowSize{740, 88};
constexpr int kRowButtonFont = 20;

// A button of a row, with a caption small enough for "UNBLOCK".
Object& row_button(Object& row, const std::string& name, const std::string& caption, float x, float width,
                   std::function<void()> on_click, Color color) {
    // Relies on the button naming its caption child "Text". Buttons of a row share y 0 and height
    // 56, so callers choose just x and width.
    Object& b = ui::button(row, name, caption, {x, 0}, {width, 56}, std::move(on_click), color);
    if (auto* t = b.find("Text")->get<Text>())
        t->font_size = kRowButtonFont;
    return b;
}

// What friend rows, request rows and notification rows share: the background, the picture and the name, which
// is another player's and so shown as written.
template <class Row> Row& row_base(Object& o, const char* name_field, Text*& name) {
    o.size = kRowSize;
    o.add<Image>("row", kRow);
    // Row needs an accessible PP member. The name goes back through the parameter because the row
    // types call that field either Name or U_name.
    auto& row = o.add<Row>();
    row.PP = &IMGLoader::Build(o, "PP", -320, 0, 70);
    name = ui::name_text(o, name_field, {-130, 18}, {260, 34}, 24, ui::kWhite, Align::Left).get<Text>();
    return row;
}

void friend_row(Object& o, Friend_List_Manager& manager) {
    Text* name = nullptr;
    auto& row = row_base<Friend_List_Row>(o, "Name", name);
    row.Name = name;
    // The online mark sits on the picture's lower corner.
    row.Online_Offline =
        ui::image(o, "Online_Offline", {-295, -26}, {18, 18}, ui::kWhite, manager.Offline_Sprite).get<Image>();
    row.Chips = ui::text(o, "Chips", "", {-130, -18}, {260, 30}, 22, ui::kGold, Align::Left).get<Text>();
    row.Join_Btn = row_button(
                       o, "Join_Btn", "Join", 80, 100, [&row] { row.On_Join(); }, kGreen)
                       .get<Button>();
    row.ChatBtn = row_button(
                      o, "ChatBtn", "Chat", 190, 100, [&row] { row.On_Chat(); }, kBlue)
                      .get<Button>();
    // At x 310 and 120 wide this button ends at 370, the right edge of a row 740 wide, so a
    // further button needs a new layout.
    row.Block_Btn = &row_button(
        o, "Block_Btn", "BLOCK", 310, 120, [&row] { row.On_Block(); }, ui::kButton);
}

void request_row(Object& o) {
    Text* name = nullptr;
    auto& row = row_base<Friend_Request_Row>(o, "Name", name);
    row.Name = name;
    row.Chips = ui::text(o, "Chips", "", {-130, -18}, {260, 30}, 22, ui::kGold, Align::Left).get<Text>();
    // The word passed, not the object's name, tells On_Clk_options which of the three buttons was
    // pressed.
    row_button(
        o, "Accept", "Accept", 80, 100, [&row] { row.On_Clk_options("Accept"); }, kGreen);
    row_button(
        o, "Reject", "Reject", 190, 100, [&row] { row.On_Clk_options("Reject"); }, kGrey);
    row_button(
        o, "Block", "Block", 310, 120, [&row] { row.On_Clk_options("Block"); }, ui::kButton);
}

void notification_row(Object& o) {
    Text* name = nullptr;
    auto& row = row_base<Notification_Row>(o, "U_name", name);
    // Replaces the height of 88 set by row_base: the message field alone takes 50, and a row of
    // 100 still fits the manager's kRowPitch of 110.
    o.size = {740, 100};
    row.U_name = name;
    Text& message = *ui::text(o, "Message", "", {-60, -20}, {400, 50}, 20, ui::kWhite, Align::Left).get<Text>();
    message.rich = false; // another player's words: shown as written
    row.Message = &message;
    row_button(
        o, "Reply", "Reply", 200, 100, [&row] { row.On_Clk_Reply(); }, kGreen);
    row_button(
        o, "Clear", "Clear", 310, 100, [&row] { row.On_Clk_Clear(); }, kGrey);
}

void build_friends(Object& ui_root, HomeView& home) {
    Object& screen = ui::popup(ui_root, "Friend_List_Screen", {1040, 660});
    home.Friend_List_Screen = &screen;
    Object& body = ui::node(screen, "Friend_List_Manager", {}, {1040, 660});
    auto& manager = body.add<Friend_List_Manager>();
    ui::text(body, "Title", "Friends", {0, 295}, {500, 50}, 36, ui::kGold);
    // Makes the click handler for one tab. n is copied into the inner function because the call to
    // upper has ended long before the click.
    auto upper = [&manager](int n) { return [&manager, n] { manager.For_upper_Line(n); }; };
    manager.Buddies = &build_tab(body, "Buddies", "Friends", {-410, 180}, {200, 64}, upper(3));
    manager.Requests = &build_tab(body, "Requests", "Requests", {-410, 100}, {200, 64}, upper(4));
    manager.Blocked = &build_tab(body, "Blocked", "Blocked", {-410, 20}, {200, 64}, upper(5));
    manager.Online = &build_tab(body, "Online", "Facebook", {-20, 220}, {220, 60}, upper(1));
    manager.All = &build_tab(body, "All", "All", {220, 220}, {220, 60}, upper(2));

    Object& list = ui::node(body, "List_Of_Friends", {100, 0}, {760, 460});
    list.add<ScrollView>();
    manager.List_Of_Friends = &list;
    home.Friend_List_Parent = &ui::node(list, "Friend_List_Parent", {}, {760, 460});
    home.Friend_List_Row = [&manager](Object& o) { friend_row(o, manager); };
    manager.Request_Row = request_row;

    Object& login = ui::button(
        body, "Login_Btn", "Log in with Facebook to see your Facebook friends", {100, 40}, {640, 70},
        [] { HomeView::facebook_sign_in(); }, Color{0.23f, 0.35f, 0.6f, 1});
    // Starts hidden, as it lies over the list area; it is reached later through manager.Login_Btn.
    login.set_active(false);
    manager.Login_Btn = &login;
    ui::button(
        body, "Friends_Close", "X", {480, 290}, {64, 64}, [&manager] { manager.On_Clk_Friend_Btn("Close"); }, kGrey);
    // Going back takes the same route as the X button, so either way of closing runs the manager's
    // own "Close" handling.
    ui::closes_on_back(screen, [&manager] { manager.On_Clk_Friend_Btn("Close"); });
    screen.set_active(false);
}

void build_notifications(Object& ui_root) {
    Object& node = ui::node(ui_root, "Notification_Manager", {}, {1280, 720});
    // The manager sits on the outer node while just the Screen below it is deactivated, so closing
    // the screen does not switch off the manager's own object.
    auto& manager = node.add<Notification_Manager>();
    Object& screen = ui::popup(node, "Screen", {900, 640});
    manager.Screen = &screen;
    ui::text(screen, "Title", "Notifications", {0, 280}, {500, 50}, 36, ui::kGold);
    Object& list = ui::node(screen, "List", {0, -30}, {780, 520});
    list.add<ScrollView>();
    manager.Parent = &ui::node(list, "Parent", {}, {780, 520});
    manager.Row = notification_row;
    manager.No_Notification = &ui::text(screen, "No_Notification", "No notifications", {0, 0}, {500, 40}, 26);
    ui::button(
        screen, "Notifications_Close", "X", {410, 280}, {64, 64}, [&manager] { manager.Open_Close(false); }, kGrey);
    ui::closes_on_back(screen, [&manager] { manager.Open_Close(false); });
    screen.set_active(false);
}
} // namespace

void build_social_home(Object& ui_root, HomeView& home) {
    build_friends(ui_root, home);
    build_notifications(ui_root);
    Object* header = ui_root.find("Header");
    // Without a header both screens still exist, but no button is made to open them and the badge
    // stays where it was.
    if (!header)
        return;
    // These paths repeat the names the two builders give their nodes, so a rename has to be made
    // in both places.
    auto* friends = ui_root.find("Friend_List_Screen/Friend_List_Manager")->get<Friend_List_Manager>();
    auto* notifications = ui_root.find("Notification_Manager")->get<Notification_Manager>();
    ui::button(
        *header, "Friends_Open", "Friends", {40, 0}, {150, 60}, [friends] { friends->On_Clk_Friend_Btn("Open"); },
        kBlue);
    Object& bell = ui::button(
        *header, "Notifications_Open", "Inbox", {210, 0}, {150, 60},
        [notifications] { notifications->Open_Close(true); }, kBlue);
    // The unread badge sits on the notification button's corner.
    if (home.Notification_Counter) {
        home.Notification_Counter->set_parent(*header); // drawn over the button
        // With the bell at x 210 and 150 by 60 in size, its upper right corner is at 285, 30; the
        // badge lands at 280, 28, just inside it.
        home.Notification_Counter->position = {bell.position.x + 70, 28, 0};
    }
}
