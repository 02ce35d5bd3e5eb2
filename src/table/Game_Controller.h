#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "platform/ObjectPool.h"
#include "platform/Routine.h"
#include "platform/Vec.h"
#include "table/CardFlight.h"
#include "table/CardPicture.h"

namespace eng {
class Text;
} // namespace eng

// The table controller: the bid card, the two rows of dealt cards and their animation, the start countdown,
// the side menu, the settings marks and the balance label.
class Game_Controller : public eng::Behaviour {
public:
    static inline Game_Controller* Inst = nullptr;

    // Card faces of each suit, named by rank; the Selected_ lists hold the highlighted faces.
    std::vector<CardPicture> Spades, Clubs, Hearts, Diomonds;
    std::vector<CardPicture> Selected_Spades, Selected_Clubs, Selected_Hearts, Selected_Diomonds;
    eng::Object* Andar = nullptr; // the rows; each lays its cards out left to right at the card pitch
    eng::Object* Bahar = nullptr;
    eng::Object* For_card_anim = nullptr;       // the one flying card
    std::shared_ptr<eng::ObjectPool> Card_Pool; // one dealt card: a picture; kept for the next card
    int Andar_Cards_Counter = 0;
    int Bahar_Cards_Counter = 0;
    int Rotate_Counter_A = 0; // how many pitches each row has slid left: the row rests at -55 times it
    int Rotate_Counter_B = 0;
    std::vector<float> Positions_Cards; // local x of a row's six landing places
    eng::Object* Main_Card = nullptr;   // the bid card
    eng::Text* Timer_Txt = nullptr;     // the countdown; its parent is the countdown banner

    eng::Text* Chips = nullptr;
    eng::Object* Menu_Popup = nullptr;
    eng::Object* Vibration_Off = nullptr;
    eng::Object* Sound_Off = nullptr;
    eng::Object* Loader = nullptr;
    eng::Object* Footer = nullptr;
    eng::Object* StendUpButton = nullptr;
    eng::Object* SwitchTableButton = nullptr;
    bool isImSetting = false;

    static constexpr float kCardPitch = CardFlight::kPitch;
    static constexpr float kAndarY = 114.4f;
    static constexpr float kBaharY = 12.8f;
    static constexpr float kMenuShutX = -1300;

    void awake() override { bind_instance(Inst); }
    void start() override;
    void update() override;

    void Set_Bid_Card(const std::string& suit, const std::string& rank);
    void Throw_Cards1(const std::string& suit, const std::string& rank, int choice);
    void Throw_Wining_Card(bool isAndar, const std::string& suit, const std::string& rank);
    void Throw_Cards2(bool isAndar, const std::string& suit, const std::string& rank);
    eng::Routine Card_Throw_Anim(bool isAndar, std::string picture);
    void MoveBallTitle_Andar(eng::Vec2 position);
    void MoveBallTitle_Bahar(eng::Vec2 position);
    void Set_Bid_Card_After_Start(const std::string& suit, const std::string& rank);
    void Set_Cards_After_Started();
    // Kept on purpose, a given operation: one card landed by suit and rank. The rebuild does each row in one pass.
    void Get_Cards_(const std::string& suit, const std::string& rank, eng::Object& row);
    // The card-area part of the full reset at the start of a deal.
    void clear_card_area();

    // The start countdown; runs on the event receiver and writes to whichever table is live.
    // Started under kCountdown: a new countdown takes over from one still running, as two would write over each
    // other's text and the first to end would hide the second's banner.
    static eng::Routine Game_Start_Timer(int time);
    static constexpr const char* kCountdown = "countdown";

    void Open_Close_Anim(float x);
    void OnClkPause_Options(const std::string& s);

    // 0 spades, 1 clubs, 2 hearts, 3 diamonds; -1 for any other letter.
    static int Suit_Index(const std::string& suit);
    // The plain or highlighted faces of a suit letter; null for any other letter.
    const std::vector<CardPicture>* Faces(const std::string& suit, bool highlighted) const;
    // Every picture of `list` named `rank`, in list order.
    static std::vector<std::string> pictures_of(const std::vector<CardPicture>* list, const std::string& rank);
    // Landing place n of a row, clamped to the authored places.
    float Place(int n) const;

private:
    // The picture of a card code in a row, or empty when the code has none.
    std::string row_picture(const std::string& code) const;
};
