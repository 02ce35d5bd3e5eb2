/*
 * Routes a friend list answer by the scene active when it arrives, not by the one that asked for
 * it.
 */
#include "social/FriendListAnswer.h"

#include "platform/World.h"
#include "social/Friend_List_Manager.h"
#include "social/Invite_friend_Manager.h"

void FriendListAnswer::Handle(const eng::JsonText& e) {
    const std::string& scene = eng::world().active_scene();
    if (scene == "Home")
        Friend_List_Manager::On_Friend_List(e);
    else if (scene == "Game")
        Invite_friend_Manager::On_Friend_List(e);
}
