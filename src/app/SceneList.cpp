#include "app/SceneList.h"

#include "app/ConnectionObject.h"
#include "lobby/HomeScene.h"
#include "net/LoadingScene.h"
#include "platform/World.h"
#include "social/SocialTable.h"
#include "table/GameScene.h"

void RegisterScenes(eng::World& world) {
    world.register_scene("Loading", [](eng::Object& root) { BuildLoadingScene(root, BuildConnectionObject); });
    world.register_scene("Home", BuildHomeScene);
    world.register_scene("Game", [](eng::Object& root) {
        BuildGameScene(root);
        BuildSocialTable(root);
    });
}
