/*
 * Shows one player on one seat and handles the taps and bets made there. Fill copies a record into
 * the widget, Set_Data then draws the name and starts the picture load, and Reset_Seat empties the
 * seat again. What a tap does depends on whether the seat is taken and whether the local player is
 * seated. Bet_Coin_Anim flies a coin and adds the bet to the badge once the flight is over.
 * Subclasses say whether the seat is the own one and which picture it shows when empty.
 */
#include "table/SeatWidget.h"

#include <charconv>

#include "common/IMGLoader.h"
#include "core/BusyOverlay.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/NumberText.h"
#include "core/PLaying_Players_Info.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "table/Chat_Bubble.h"
#include "table/Game_Controller.h"
#include "table/Pop_Up_Manager_Game.h"
#include "table/SlotRule.h"
#include "table/Time_Manager.h"

void SeatWidget::start() {
    // A board 600 wide under a scaler 900 wide is scaled by 1.5 on both axes; the width test
    // prevents a division by zero.
    if (gameBoardScaler && gameBoard && gameBoard->size.x > 0) {
        const float k = gameBoardScaler->size.x / gameBoard->size.x;
        gameBoard->scale = {k, k, 0};
    }
    // A seat starts empty as built; the seat manager may have filled it already, before this start.
}

void SeatWidget::Set_Data() {
    if (Profile_Pic)
        Profile_Pic->LoadIMG(Profile_URl);
    if (Profile_Name)
        Profile_Name->text = User_n;
    Is_PLayer_Seated = true;
}

void SeatWidget::Fill(const PLaying_Players_Info& record) {
    // The previous picture goes first, so it does not stand beside the new player's data while the
    // next one loads.
    Clear_Picture();
    ID = record.ID;
    Active_ = record.Is_Active;
    slot_No = record.slot_Number;
    Profile_URl = record.Profile_Img;
    User_n = record.U_name;
    Is_PLayer_Seated = true;
}

void SeatWidget::Clear_Picture() {
    if (Profile_Pic)
        Profile_Pic->Clear();
}

void SeatWidget::Reset_Seat() {
    Clear_Picture();
    // Set after the clearing, so that the empty-seat picture is what remains.
    if (Profile_Pic && Profile_Pic->PP)
        Profile_Pic->PP->sprite = empty_seat_picture();
    if (Profile_Name)
        Profile_Name->text.clear();
    Is_PLayer_Seated = false;
    ID.clear();
    Active_ = false;
    Profile_URl.clear();
    slot_No = SlotRule::kEmpty;
    // Both kinds forget the name: chat bubbles are matched by name and must not show over an empty seat.
    User_n.clear();
    hide_badges();
    if (auto* timer = object().get<Time_Manager>()) {
        if (timer->Win)
            timer->Win->set_active(false);
        timer->paused = true;
    }
}

void SeatWidget::hide_badges() {
    if (Andar_Bid)
        Andar_Bid->set_active(false);
    if (Bahar_Bid)
        Bahar_Bid->set_active(false);
}

// Serves badges and flying coins alike, as both carry a child named "Amount"; null if the badge,
// the child or its text is absent.
eng::Text* SeatWidget::badge_label(eng::Object* badge) {
    if (!badge)
        return nullptr;
    eng::Object* label = badge->find("Amount");
    return label ? label->get<eng::Text>() : nullptr;
}

void SeatWidget::show_badge(eng::Object* badge, int amount) {
    if (!badge)
        return;
    if (auto* label = badge_label(badge))
        label->text = NumberText::grouped(amount);
    badge->set_active(true);
}

void SeatWidget::On_Clk_Profile() {
    if (Own_Seat())
        SoundManager::Click();
    auto* config = Game_Config::Instance;
    if (!config)
        return;
    // Both must agree: a seat that still holds an ID is treated as taken.
    if (!Is_PLayer_Seated && ID.empty()) {
        if (config->is_Playing) {
            if (Pop_Up_Manager_Game::Inst)
                Pop_Up_Manager_Game::Inst->Open_Invitation();
        } else {
            // A watcher asks the server for a seat; the request names the room but not the seat
            // tapped.
            SocketHandler::Send(Envelope::make("JFT", {{"user_id", config->_id}, {"roomId", config->RoomID}}));
        }
        return;
    }
    SocketHandler::Send(Envelope::make(
        "UP",
        {{"user_id", config->_id}, {"user_uid", config->UniqueID}, {"other_id", ID}, {"roomId", config->RoomID}}));
    if (Game_Controller::Inst)
        BusyOverlay::Show(Game_Controller::Inst->Loader, "UP");
    if (auto* popups = Pop_Up_Manager_Game::Inst) {
        if (popups->Black_Layer)
            popups->Black_Layer->set_active(true);
        // Index 1 is Popup::Profile.
        popups->Open(1);
    }
}

eng::Routine SeatWidget::Bet_Coin_Anim(std::string type, int amount) {
    if (Own_Seat())
        SoundManager::Play(SoundClip::Bet_Coins_Fly);
    auto& w = eng::world();
    if (!Coins)
        co_return;
    eng::Object* coin = nullptr;
    // Beyond the limit no coin is created, but the wait and the badge update still run, so the bet
    // is counted either way.
    if (coins_in_flight_ < kMaxCoinsInFlight) {
        ++coins_in_flight_;
        coin = &w.instantiate(*Coins, object(), "Coin");
        coin->position = {0, 90, 0};
        if (auto* picture = coin->get<eng::Image>())
            picture->sprite = type == "A" ? Andar_Bid_Sprite : Bahar_Bid_Sprite;
        if (auto* label = badge_label(coin))
            label->text = NumberText::grouped(amount);
        w.tweens().to(*coin, eng::TweenKind::Move, {coin->position.x, Own_Seat() ? 260.0f : -30.0f, 0}, 0.5f,
                      eng::Ease::InOutExpo);
    }
    // As long as the coin's tween, so the badge changes when the coin lands.
    co_await eng::wait(0.5);
    if (coin) {
        coin->destroy();
        --coins_in_flight_;
    }
    eng::Object* badge = type == "A" ? Andar_Bid : Bahar_Bid;
    if (!badge)
        co_return;
    eng::Text* label = badge_label(badge);
    // A hidden badge may still hold an old amount, so it is set to this bet instead of being added
    // to.
    if (!badge->active() || !label) {
        show_badge(badge, amount);
        co_return;
    }
    long long shown = 0;
    std::string t = label->text;
    std::erase_if(t, [](char ch) { return (ch < '0' || ch > '9') && ch != '-'; }); // the thousands separators
    // "1,500" has become "1500" by now, and a bet of 250 makes it 1,750. If parsing fails, shown
    // keeps its 0 and the badge restarts from this bet.
    if (std::from_chars(t.data(), t.data() + t.size(), shown).ec != std::errc())
        eng::Log::write("bet badge held no number: \"" + t + "\"; counting from 0");
    label->text = NumberText::grouped(shown + amount);
}
