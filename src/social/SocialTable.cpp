/*
 * Fills the table's two existing popups with the player profile and the friend invitation. For
 * each, the contents and their component are built first; only then can the popup's close button
 * be pointed at that component. The invitation's rows are made later, by a function the manager
 * keeps.
 */
#include "social/SocialTable.h"

#include "common/IMGLoader.h"
#include "common/Palette.h"
#include "common/TabHighlight.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "social/Invite_Friend_Row.h"
#include "social/Invite_friend_Manager.h"
#include "social/Player_Profile_Game.h"

using namespace eng;
using namespace Palette;

namespace {

// Points a popup's close button at `fn` instead of what the table bound to it.
void rebind(Object& popup, const std::string& button, std::function<void()> fn) {
    Object* o = popup.find(button);
    auto* b = o ? o->get<Button>() : nullptr;
    if (!b)
        return;
    // Handlers add up, so without the clear the earlier one would run as well. A popup that lacks
    // the button is left as it is.
    b->on_click.clear();
    b->add_listener(std::move(fn));
}

void invite_row(Object& o, Invite_friend_Manager& manager) {
    o.size = {620, 84};
    o.add<Image>("row", kRow);
    auto& row = o.add<Invite_Friend_Row>();
    row.PP = &IMGLoader::Build(o, "PP", -260, 0, 64);
    row.Online_Offline =
        ui::image(o, "Online_Offline", {-220, -24}, {20, 20}, ui::kWhite, manager.Online_S).get<Image>();
    row.Name = ui::name_text(o, "Name", {-60, 16}, {280, 32}, 22, ui::kWhite, Align::Left).get<Text>();
    row.Chips = ui::text(o, "Chips", "", {-60, -18}, {280, 28}, 20, ui::kGold, Align::Left).get<Text>();
    row.Invite_Btn = ui::button(
                         o, "Invite_Btn", "Invite", {230, 0}, {130, 54}, [&row] { row.On_Clk_invite(); }, kGreen)
                         .get<Button>();
}

void build_invitation(Object& popup) {
    auto& manager = popup.add<Invite_friend_Manager>();
    ui::text(popup, "Title", "Invite Friends", {0, 200}, {500, 44}, 30, ui::kGold);
    auto tab = [&popup, &manager](const std::string& name, const std::string& key, const std::string& caption,
                                  float x) {
        // key is copied because the click comes after this call has ended. For the middle tab it
        // differs from the object's name: "All" against "All_friends".
        return &build_tab(popup, name, caption, {x, 140}, {180, 54}, [&manager, key] { manager.Set_Data(key); });
    };
    manager.Online = tab("Online", "Online", "Online", -200);
    manager.All_friends = tab("All_friends", "All", "All", 0);
    manager.Offline = tab("Offline", "Offline", "Offline", 200);
    Object& list = ui::node(popup, "List", {0, -70}, {640, 340});
    list.add<ScrollView>();
    manager.Parent = &ui::node(list, "Parent", {}, {640, 340});
    manager.Row = [&manager](Object& o) { invite_row(o, manager); };
}
} // namespace

void build_social_table(Object& profile, Object& invitation) {
    Player_Profile_Game::Build(profile);
    auto& p = *profile.get<Player_Profile_Game>();
    // The button is found by name, so a popup called "Profile" must hold a "Profile_Close". Going
    // through On_Close also stops the popup's tweens and lifts the dark layer.
    rebind(profile, profile.name + "_Close", [&p] { p.On_Close(); });

    build_invitation(invitation);
    auto& manager = *invitation.get<Invite_friend_Manager>();
    rebind(invitation, invitation.name + "_Close", [&manager] { manager.On_Clk_Invite_Btn("Close"); });
}
