/*
 * Drives the card area of the table: a bid card, two rows of dealt cards, the start countdown and
 * the side menu. A throw picks a sprite by suit and rank, then a routine flies one shared card to
 * the row and lands a pooled card there. Each row keeps a card count and a slide count, and both
 * must agree with what the row shows, because the next throw takes its landing place and shift
 * from them. Joining a running deal rebuilds the rows and counts from the config lists, and
 * clearing the area sets them back to zero.
 */
#include "table/Game_Controller.h"

#include <algorithm>

#include "core/AudioSettings.h"
#include "core/Game_Config.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "core/SoundManager.h"
#include "net/SocketEventReceiver.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "table/CardCode.h"

namespace {

eng::Image* picture_of(eng::Object* o) {
    return o ? o->get<eng::Image>() : nullptr;
}

// Reaches the banner through the live table, so the static countdown can use it too; null when
// there is no table or no countdown text.
eng::Object* banner() {
    auto* table = Game_Controller::Inst;
    return table && table->Timer_Txt ? table->Timer_Txt->object().parent() : nullptr;
}

} // namespace

void Game_Controller::start() {
    auto* config = Game_Config::Instance;
    // A missing receiver counts as a table that is not private, so the button stays visible.
    if (SwitchTableButton)
        SwitchTableButton->set_active(!(SocketEventReceiver::Inst && SocketEventReceiver::Inst->isPrivateTable));
    if (Footer && !Footer->active())
        Footer->set_active(true);

    // The rebuild of a deal that was already running when the table was joined.
    if (!config || !config->Is_Game_Started) {
        // Without a running deal all four counts start at zero, so the first card thrown takes
        // index 0.
        Andar_Cards_Counter = Bahar_Cards_Counter = Rotate_Counter_A = Rotate_Counter_B = 0;
        return;
    }
    // These counts stand even if a row or the pool is missing and the rebuild below skips that
    // row.
    Andar_Cards_Counter = static_cast<int>(config->Andar_card_List.size());
    Bahar_Cards_Counter = static_cast<int>(config->Bahar_card_List.size());
    const CardCode bid = CardCode::Split(config->Bid_Card);
    Set_Bid_Card_After_Start(bid.suit, bid.rank);
    Set_Cards_After_Started();
}

void Game_Controller::update() {
    auto& w = eng::world();
    if (w.back_pressed()) {
        SoundManager::Click();
        Open_Close_Anim(0);
    }
    if (Chips && Game_Config::Instance)
        Chips->text = NumberText::grouped(Game_Config::Instance->Chips);
    // The marks mean "off", hence the negation. Reading the settings on every update means a flip
    // elsewhere needs no call to this class.
    if (Vibration_Off)
        Vibration_Off->set_active(!AudioSettings::is_on(AudioSwitch::Vibration));
    if (Sound_Off)
        Sound_Off->set_active(!AudioSettings::is_on(AudioSwitch::Sound));
}

int Game_Controller::Suit_Index(const std::string& suit) {
    static const char* const kLetters[] = {"s", "c", "h", "d"};
    for (int i = 0; i < 4; ++i)
        if (suit == kLetters[i])
            return i;
    return -1;
}

// Both tables must keep the order of Suit_Index: spades, clubs, hearts, diamonds.
const std::vector<CardPicture>* Game_Controller::Faces(const std::string& suit, bool highlighted) const {
    const int i = Suit_Index(suit);
    if (i < 0)
        return nullptr;
    const std::vector<CardPicture>* const plain[] = {&Spades, &Clubs, &Hearts, &Diomonds};
    const std::vector<CardPicture>* const lit[] = {&Selected_Spades, &Selected_Clubs, &Selected_Hearts,
                                                   &Selected_Diomonds};
    return (highlighted ? lit : plain)[i];
}

std::vector<std::string> Game_Controller::pictures_of(const std::vector<CardPicture>* list, const std::string& rank) {
    std::vector<std::string> found;
    if (list)
        for (auto& p : *list)
            if (p.name == rank)
                found.push_back(p.sprite);
    return found;
}

float Game_Controller::Place(int n) const {
    // The empty case has to go first, since clamping to an upper bound of -1 would be undefined.
    // With six places, n = 9 gives the last one, index 5, and n = -2 gives index 0.
    if (Positions_Cards.empty())
        return 0;
    return Positions_Cards[static_cast<size_t>(std::clamp(n, 0, static_cast<int>(Positions_Cards.size()) - 1))];
}

void Game_Controller::Set_Bid_Card(const std::string& suit, const std::string& rank) {
    SoundManager::Play(SoundClip::Bid_Card_Shown);
    // The bid card ends the countdown display, even when there is no card image to show.
    if (auto* b = banner())
        b->set_active(false);
    auto* image = picture_of(Main_Card);
    if (!image)
        return;
    for (auto& sprite : pictures_of(Faces(suit, true), rank))
        image->sprite = sprite;
    // The image is off until a bid card is known: the scene builds it disabled and clear_card_area
    // disables it again.
    image->enabled = true;
    // The bid card flies in from the dealer, turning over.
    eng::Object& card = *Main_Card;
    // The start pose is set outright before the tweens begin, so each deal flies from the same
    // point wherever the card was left. The end pose equals the one Set_Bid_Card_After_Start sets
    // at once.
    card.position = {0, 180, 0};
    card.scale = {0.6f, 0.6f, 0.6f};
    card.rotation = {0, 0, 180};
    auto& tweens = eng::world().tweens();
    tweens.to(card, eng::TweenKind::Rotate, {0, 0, 0}, 1.0f, eng::Ease::InOutExpo);
    tweens.to(card, eng::TweenKind::Move, {-295, 99, 0}, 1.0f, eng::Ease::InOutExpo);
    tweens.to(card, eng::TweenKind::Scale, {1, 1, 1}, 1.0f, eng::Ease::InOutExpo);
}

// Choice 0 throws to Andar and 1 to Bahar; with another value the sound plays but no card flies
// and no count changes.
void Game_Controller::Throw_Cards1(const std::string& suit, const std::string& rank, int choice) {
    SoundManager::Play(SoundClip::Card_Thrown);
    if (choice == 0)
        Throw_Cards2(true, suit, rank);
    else if (choice == 1)
        Throw_Cards2(false, suit, rank);
}

void Game_Controller::Throw_Cards2(bool isAndar, const std::string& suit, const std::string& rank) {
    // One flight starts per matching picture, so an unknown suit or rank starts none and leaves
    // the row's count as it was.
    for (auto& sprite : pictures_of(Faces(suit, false), rank))
        eng::world().start_routine(object(), Card_Throw_Anim(isAndar, sprite));
}

void Game_Controller::Throw_Wining_Card(bool isAndar, const std::string& suit, const std::string& rank) {
    SoundManager::Play(SoundClip::Winning_Card);
    for (auto& sprite : pictures_of(Faces(suit, true), rank))
        eng::world().start_routine(object(), Card_Throw_Anim(isAndar, sprite));
}

// The picture is taken by value because the routine outlives the caller's string across the wait.
eng::Routine Game_Controller::Card_Throw_Anim(bool isAndar, std::string picture) {
    if (!For_card_anim)
        co_return;
    eng::Object& flying = *For_card_anim;
    if (auto* image = picture_of(&flying)) {
        image->sprite = picture;
        image->enabled = true;
    }
    // References, so that the changes below reach the chosen row's own counters.
    int& n = isAndar ? Andar_Cards_Counter : Bahar_Cards_Counter;
    int& k = isAndar ? Rotate_Counter_A : Rotate_Counter_B;
    eng::Object* row = isAndar ? Andar : Bahar;
    CardFlight::Launch(flying, Positions_Cards, isAndar ? kAndarY : kBaharY, n);
    // The count includes the card now in the air, so the row begins sliding before that card
    // lands.
    const int shift = CardFlight::Shift(n + 1, Positions_Cards.size());
    if (shift != k) {
        k = shift;
        // The row has made room (one pitch, after the slide's 0.1 s wait) by the time the card lands 0.5 s on:
        // the newest card, the winning one among them, never lands half outside the lane.
        if (row)
            CardFlight::Slide(*row, k, kCardPitch / 0.4f, [this, isAndar](eng::Vec2 p) {
                if (isAndar)
                    MoveBallTitle_Andar(p);
                else
                    MoveBallTitle_Bahar(p);
            });
    }
    // The place is claimed before the wait: if the row holds 4 cards, this one keeps index 4 and a
    // throw started meanwhile gets 5. Reading the count after the wait could give both the same
    // place.
    const int index = n++;
    co_await eng::wait(0.5);
    if (row && Card_Pool) {
        eng::Object& card = CardFlight::Land(*row, *Card_Pool, Positions_Cards, index);
        if (auto* image = card.get<eng::Image>()) {
            // Sprite and visibility are both written on landing, as a pooled card may still carry
            // those of its last use.
            image->sprite = picture;
            image->enabled = !picture.empty();
        }
    }
    flying.set_active(false);
}

void Game_Controller::MoveBallTitle_Andar(eng::Vec2 position) {
    if (Andar)
        Andar->position = {position.x, position.y, 0};
}

void Game_Controller::MoveBallTitle_Bahar(eng::Vec2 position) {
    if (Bahar)
        Bahar->position = {position.x, position.y, 0};
}

void Game_Controller::Set_Bid_Card_After_Start(const std::string& suit, const std::string& rank) {
    auto* image = picture_of(Main_Card);
    if (!image)
        return;
    Main_Card->position = {-295, 99, 0};
    Main_Card->scale = {1, 1, 1};
    Main_Card->rotation = {};
    for (auto& sprite : pictures_of(Faces(suit, true), rank))
        image->sprite = sprite;
    image->enabled = true;
}

void Game_Controller::Set_Cards_After_Started() {
    auto* config = Game_Config::Instance;
    if (!config)
        return;
    // Each row in one pass at its resting place, its counters agreeing with where it rests.
    auto rebuild = [this](const std::vector<std::string>& codes, eng::Object* row, int& n, int& k) {
        if (!row || !Card_Pool)
            return;
        // Only the newest cards that fit get a picture. With 9 codes and 6 places, shown is 6 and
        // the loop fills indexes 3 to 8; the first three stay empty but keep their entries, so
        // indexes still match the deal. Taking the minimum also keeps the unsigned subtraction
        // from wrapping.
        const size_t shown = std::min(codes.size(), Positions_Cards.size());
        std::vector<std::string> pictures(codes.size());
        for (size_t i = codes.size() - shown; i < codes.size(); ++i)
            pictures[i] = row_picture(codes[i]);
        // The count is the full number of codes, not the number shown, so the next throw continues
        // the deal's numbering.
        n = static_cast<int>(codes.size());
        k = CardFlight::Rebuild(*row, *Card_Pool, Positions_Cards, pictures);
    };
    rebuild(config->Andar_card_List, Andar, Andar_Cards_Counter, Rotate_Counter_A);
    rebuild(config->Bahar_card_List, Bahar, Bahar_Cards_Counter, Rotate_Counter_B);
}

std::string Game_Controller::row_picture(const std::string& code) const {
    const CardCode card = CardCode::Split(code);
    const auto pictures = pictures_of(Faces(card.suit, false), card.rank);
    // The last match is used, the same one that remains when the bid card's loop assigns several
    // in turn.
    return pictures.empty() ? std::string() : pictures.back();
}

void Game_Controller::Get_Cards_(const std::string& suit, const std::string& rank, eng::Object& row) {
    // One card per code, so that the rows match their counters; a rank without a picture shows an empty place.
    const auto pictures = pictures_of(Faces(suit, false), rank);
    // The row is recognised by its address; one that is not Andar is counted as Bahar.
    int& n = &row == Andar ? Andar_Cards_Counter : Bahar_Cards_Counter;
    if (!Card_Pool)
        return;
    // The count rises even when the code has no picture, but not when the pool is missing, since
    // the method has returned by then.
    eng::Object& card = CardFlight::Land(row, *Card_Pool, Positions_Cards, n++);
    if (auto* image = card.get<eng::Image>()) {
        image->sprite = pictures.empty() ? std::string() : pictures.back();
        image->enabled = !image->sprite.empty();
    }
}

void Game_Controller::clear_card_area() {
    if (auto* image = picture_of(Main_Card)) {
        image->sprite.clear();
        image->enabled = false;
    }
    auto& tweens = eng::world().tweens();
    for (eng::Object* row : {Andar, Bahar}) {
        if (!row)
            continue;
        for (auto& card : row->children())
            card->destroy();
        // Every deal's shifts count from a row at rest.
        tweens.stop_value(*row, "shift");
        row->position = {};
    }
    Andar_Cards_Counter = Bahar_Cards_Counter = Rotate_Counter_A = Rotate_Counter_B = 0;
}

// Counts down to zero inclusive, one second per number: a time of 3 shows 3, 2, 1 and 0 and takes
// about four seconds. A negative time skips the loop, and the banner is hidden again at once.
eng::Routine Game_Controller::Game_Start_Timer(int time) {
    if (auto* b = banner())
        b->set_active(true);
    if (auto* config = Game_Config::Instance)
        for (auto& record : config->Currently_Playing)
            record.Is_Active = true;
    for (int i = time; i >= 0; --i) {
        // The instance is looked up anew after each wait, because the table may have gone or been
        // replaced in the meantime.
        if (Inst && Inst->Timer_Txt)
            Inst->Timer_Txt->text = "Game will start in " + std::to_string(i) + " Sec";
        co_await eng::wait(1.0);
    }
    if (auto* b = banner())
        b->set_active(false);
}

// Takes the target x of the menu: 0 brings it into view and kMenuShutX moves it out. The current y
// is kept.
void Game_Controller::Open_Close_Anim(float x) {
    if (!Menu_Popup)
        return;
    eng::world().tweens().to(*Menu_Popup, eng::TweenKind::Move, {x, Menu_Popup->position.y, 0}, 0.5f,
                             eng::Ease::InOutExpo);
}

// Flips only the stored setting; the next update brings the mark into line. Other strings do
// nothing.
void Game_Controller::OnClkPause_Options(const std::string& s) {
    if (s == "V")
        AudioSettings::flip(AudioSwitch::Vibration);
    else if (s == "S")
        AudioSettings::flip(AudioSwitch::Sound);
}
