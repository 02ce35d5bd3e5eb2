#include "table/GameScene.h"

#include "platform/Ui.h"

using namespace eng;

void BuildGameScene(Object& root) { ui::image(root, "Background", {}, {1280, 720}, ui::kFelt, "felt"); }
