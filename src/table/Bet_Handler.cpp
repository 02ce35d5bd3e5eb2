/*
 * Runs the betting panel. The plus and minus handlers move a side's amount and step together,
 * update() copies both to the texts and buttons, and a bet must pass the ledger before it is sent
 * to the server. A placed bet locks both bet buttons and slides the panel away; Reset unlocks them
 * and puts both sides back to the boot value. Hard_Reset does the same for a new deal and also
 * clears the seats' badges and the card area.
 */
#include "table/Bet_Handler.h"

#include <climits>

#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Toast.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "table/Game_Controller.h"
#include "table/Player_Manager.h"
#include "table/SeatWidget.h"

namespace {

// Gives 0 while there is no configuration, so start() and Reset() can run without one.
int boot() {
    return Game_Config::Instance ? Game_Config::Instance->boot_Value : 0;
}

void set_step_button(eng::Button* button, eng::Object* mark, bool disabled) {
    if (button)
        button->interactable = !disabled;
    if (mark)
        mark->set_active(disabled);
}

} // namespace

void Bet_Handler::start() {
    Total_Counter_Limit = 6;
    Boot_Amount_Andar = Boot_Amount_Bahar = boot();
    Andar_Counter = Bahar_Counter = 1;
    if (Andar_Bet)
        Andar_Bet->add_listener([this] { On_Clk_Bet("Andar"); });
    if (Bahar_bet)
        Bahar_bet->add_listener([this] { On_Clk_Bet("Bahar"); });
}

void Bet_Handler::update() {
    if (Andar_Text)
        Andar_Text->text = NumberText::grouped(Boot_Amount_Andar);
    if (Bahar_Text)
        Bahar_Text->text = NumberText::grouped(Boot_Amount_Bahar);
    set_step_button(Andar_Plus, Disbale_Plus_andar, Andar_Counter == Total_Counter_Limit);
    set_step_button(Andar_Minus, Disable_Minus_andar, Andar_Counter == 1);
    set_step_button(Bahar_Plus, Disbale_Plus_bahar, Bahar_Counter == Total_Counter_Limit);
    set_step_button(Bahar_Minus, Disable_Minus_bahar, Bahar_Counter == 1);
}

void Bet_Handler::Step(const std::string& s, bool up) {
    int* amount = s == "Andar" ? &Boot_Amount_Andar : s == "Bahar" ? &Boot_Amount_Bahar : nullptr;
    int* step = s == "Andar" ? &Andar_Counter : s == "Bahar" ? &Bahar_Counter : nullptr;
    // Both pointers are null together, for a name that is neither side, so one check covers them.
    if (!amount)
        return;
    // The buttons are disabled at the ends; a press that still reaches here must not leave the range, where the
    // server refuses a stake whose chips the client has already taken.
    if (up ? *step >= Total_Counter_Limit : *step <= 1)
        return;
    // Doubling is capped at INT_MAX, since going past it would overflow. From a boot value of 100
    // the six steps are 100, 200, 400, 800, 1600 and 3200.
    if (up)
        *amount = *amount > INT_MAX / 2 ? INT_MAX : *amount * 2;
    else
        *amount /= 2;
    *step += up ? 1 : -1;
}

void Bet_Handler::On_Clk_Plus_Buttons(const std::string& s) {
    SoundManager::Click();
    Step(s, true);
}

void Bet_Handler::On_Clk_Minus_Buttons(const std::string& s) {
    SoundManager::Click();
    Step(s, false);
}

void Bet_Handler::On_Clk_Bet(const std::string& s) {
    SoundManager::Click();
    if (s != "Andar" && s != "Bahar")
        return;
    auto* config = Game_Config::Instance;
    if (!config)
        return;
    // A bet sent while the link is down would be dropped unsent with its chips already taken.
    if (!SocketHandler::Is_Linked()) {
        eng::Toast::show(kOffline);
        return;
    }
    const int a = s == "Andar" ? Boot_Amount_Andar : Boot_Amount_Bahar;
    // The ledger decides before anything is sent: on a refusal no message goes out and the buttons
    // stay enabled for a smaller bet. The side is 0 for Andar and 1 for Bahar, the same code that
    // bidType carries.
    if (!config->ledger.place_bet(s == "Andar" ? 0 : 1, a)) {
        eng::Toast::show("not enough chips for bid.");
        return;
    }
    SocketHandler::Send(Envelope::make(
        "SB",
        {{"user_id", config->_id}, {"roomId", config->RoomID}, {"bidType", s == "Andar" ? 0 : 1}, {"bidAmount", a}}));
    // Both sides are locked, not just the one pressed, so a second bet has to wait for Reset.
    if (Andar_Bet)
        Andar_Bet->interactable = false;
    if (Bahar_bet)
        Bahar_bet->interactable = false;
    Open_Close_Anim("Close");
}

void Bet_Handler::Open_Close_Anim(const std::string& s) {
    if (s != "Open" && s != "Close")
        return;
    const bool open = s == "Open";
    eng::Object& panel = object();
    eng::world().tweens().to(panel, eng::TweenKind::Move, {panel.position.x, open ? kOpenY : kClosedY, 0}, 1.0f,
                             eng::Ease::InOutExpo);
    // Set as the slide starts, so during the one-second move it tells where the panel is heading,
    // not where it is.
    isFooterIsShowing = open;
}

// Leaves the panel where it is; DealAnswers::BettingWindow calls this first and then opens it.
void Bet_Handler::Reset() {
    Boot_Amount_Andar = Boot_Amount_Bahar = boot();
    Andar_Counter = Bahar_Counter = 1;
    if (Andar_Bet)
        Andar_Bet->interactable = true;
    if (Bahar_bet)
        Bahar_bet->interactable = true;
}

void Bet_Handler::Hard_Reset() {
    Reset();
    Live(Game_Config::Instance, "Game_Config").Is_Game_Started = false;
    auto& players = Live(Player_Manager::Inst, "Player_Manager");
    for (size_t i = 0; i < players.Players.size(); ++i) {
        SeatWidget* seat = players.Widget(i);
        if (!seat)
            continue;
        // Active_ is what DealAnswers::BettingWindow checks before it opens the panel or runs a
        // seat's timer, so seated players take part from this deal on. For a seat nobody holds the
        // flag keeps its value.
        seat->hide_badges();
        if (seat->Is_PLayer_Seated)
            seat->Active_ = true;
    }
    Live(Game_Controller::Inst, "Game_Controller").clear_card_area();
}
