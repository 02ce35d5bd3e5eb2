/*
 * Lays out the loading screen and wires its login controller. The status line works by itself,
 * while the chooser's buttons call back into the controller, which decides when the chooser
 * appears.
 */
#include "net/LoadingScene.h"

#include "net/CheckLoginType.h"
#include "net/ConnectionStatus.h"
#include "platform/Ui.h"

using namespace eng;

void build_loading_scene(Object& root, const Template& connection) {
    ui::image(root, "Background", {}, {1280, 720}, ui::kFelt, "felt");
    // Above the sign-in chooser, which opens over the middle.
    ui::text(root, "Title", "Kalvo-Tenri", {0, 255}, {900, 110}, 84, ui::kGold);
    ui::text(root, "Subtitle", "Andar  \xC2\xB7  Bahar", {0, 185}, {600, 40}, 32);
    Object& loading = ui::text(root, "LoadingSceen", "Loading...", {0, -170}, {600, 40}, 24);

    ConnectionStatus::Build(root, {0, -230}, {1000, 70}, 22, {0, -305});

    Object& controller = ui::node(root, "CheckLoginType", {}, {1280, 720});
    auto& login = controller.add<CheckLoginType>();
    login.LoadingSceen = &loading;
    // Only stored here; the controller's start instantiates it if no connection object exists yet.
    login.Socket = connection;

    // The chooser is a child of the controller's node, and its buttons hold a reference to that
    // controller.
    Object& chooser = ui::popup(controller, "LoginTypePopup", {620, 300});
    ui::text(chooser, "Title", "Sign in", {0, 100}, {560, 50}, 36, ui::kGold);
    ui::button(chooser, "Guest", "Play as Guest", {0, 20}, {400, 70}, [&login] { login._Login_Button_click("guest"); });
    ui::button(
        chooser, "Facebook", "Facebook", {0, -80}, {400, 70}, [&login] { login._Login_Button_click("facebook"); },
        Color{0.23f, 0.35f, 0.6f, 1});
    // It comes by itself: after a popup that is open (signed out, no connection), not over it.
    ui::closes_on_back(chooser, {}).waits_turn = true;
    // Stays hidden until SavedLogin finds no stored login and its wait has passed.
    chooser.set_active(false);
    login.LoginTypePopup = &chooser;
}
