/*
 * Registers a builder for each scene and joins areas that do not call each other directly. The
 * loading and home builders receive the function that fills in their shared or social part, while
 * the table is built first and its social popups are added afterwards. The TableView hooks are set
 * once, before any scene is registered, and reach the table through its controllers' static
 * instances.
 */
#include "app/SceneList.h"

#include "app/ConnectionObject.h"
#include "common/TableView.h"
#include "lobby/HomeScene.h"
#include "net/LoadingScene.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "social/Invite_friend_Manager.h"
#include "social/SocialHome.h"
#include "social/SocialTable.h"
#include "table/Chat_Bubble.h"
#include "table/GameScene.h"
#include "table/Game_Controller.h"
#include "table/Player_Manager.h"
#include "table/Pop_Up_Manager_Game.h"
#include "table/SeatWidget.h"

namespace {
// The table's social popups go into the two popups the table keeps for them.
void compose_social_table(eng::Object& scene_root) {
    eng::Object* node = scene_root.find("Game_Controller/Pop_Up_Manager_Game");
    auto* popups = node ? node->get<Pop_Up_Manager_Game>() : nullptr;
    // The list must reach past the Invitation index before it is used below. Otherwise the table
    // goes on without its social windows, and invitation_opener is left as it was.
    if (!popups || popups->PopUp_List.size() <= Pop_Up_Manager_Game::Invitation) {
        eng::Log::write("table: no popups to build the social windows into");
        return;
    }
    build_social_table(*popups->PopUp_List[Pop_Up_Manager_Game::Profile],
                       *popups->PopUp_List[Pop_Up_Manager_Game::Invitation]);
    Pop_Up_Manager_Game::invitation_opener = [] {
        if (Invite_friend_Manager::Inst)
            Invite_friend_Manager::Inst->On_Clk_Invite_Btn("Open");
    };
}

// What the social popups and personal chat reach of the table, through its live controllers.
void wire_table_screen() {
    // Each hook looks up the live instance when called, so it can be set before a table exists;
    // without one, this returns null and the others do nothing.
    TableView::loader = []() -> eng::Object* {
        return Game_Controller::Inst ? Game_Controller::Inst->Loader : nullptr;
    };
    TableView::dim = [](bool shown) {
        if (Pop_Up_Manager_Game::Inst && Pop_Up_Manager_Game::Inst->Black_Layer)
            Pop_Up_Manager_Game::Inst->Black_Layer->set_active(shown);
    };
    TableView::open_invitation = [] {
        auto* popups = Pop_Up_Manager_Game::Inst;
        if (!popups)
            return;
        if (popups->Black_Layer)
            popups->Black_Layer->set_active(true);
        popups->Open(Pop_Up_Manager_Game::Invitation);
    };
    TableView::own_chat = [](const std::string& message) {
        // Widget 0 is taken as the player's own seat.
        SeatWidget* own = Player_Manager::Inst ? Player_Manager::Inst->Widget(0) : nullptr;
        if (own && own->Chat_Indi)
            own->Chat_Indi->show(message);
    };
}
} // namespace

void RegisterScenes(eng::World& world) {
    wire_table_screen();
    world.register_scene("Loading", [](eng::Object& root) { build_loading_scene(root, build_connection_object); });
    world.register_scene("Home", [](eng::Object& root) { build_home_scene(root, build_social_home); });
    world.register_scene("Game", [](eng::Object& root) {
        build_game_scene(root);
        // Must follow build_game_scene, because it searches the finished tree for the popup
        // manager.
        compose_social_table(root);
    });
}
