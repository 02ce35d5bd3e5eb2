#include "lobby/HomeScene.h"

#include "platform/Ui.h"

using namespace eng;

void BuildHomeScene(Object& root) {
    ui::image(root, "Background", {}, {1280, 720}, Color{0.12f, 0.08f, 0.2f, 1}, "home");
    ui::text(root, "Title", "Kalvo-Tenri", {0, 300}, {600, 60}, 40, ui::kGold);
}
