#pragma once
#include <memory>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "platform/ObjectPool.h"
#include "platform/Routine.h"

namespace eng {
class Text;
} // namespace eng
class Chat_Bubble;
class IMGLoader;
struct PLaying_Players_Info;

// What the own-seat widget and the opponent widget share: a seat's picture and name, its two bet badges, chat
// bubble, sit-here marker and coin flights. The two classes differ only where the hooks below say.
class SeatWidget : public eng::Behaviour {
public:
    eng::Object* gameBoardScaler = nullptr;
    eng::Object* gameBoard = nullptr;
    std::string ID;       // the seated player's id; empty when the seat is empty
    bool Active_ = false; // takes part in the current deal
    int slot_No = 10;     // the server slot shown here; 10 when empty
    Chat_Bubble* Chat_Indi = nullptr;
    std::string Profile_URl;
    std::string User_n;
    bool Is_PLayer_Seated = false;
    IMGLoader* Profile_Pic = nullptr;
    eng::Text* Profile_Name = nullptr;
    eng::Object* Andar_Bid = nullptr; // badges, each with a numeric label child "Amount"
    eng::Object* Bahar_Bid = nullptr;
    eng::Object* Sit_here_Anim = nullptr;
    std::shared_ptr<eng::ObjectPool> Coins; // a coin: a picture with a numeric label child "Amount"
    std::string Andar_Bid_Sprite;
    std::string Bahar_Bid_Sprite;
    // Coins of one seat fly the same path and cover each other: past this many in the air, a bet adds to its
    // badge at the same moment without one of its own.
    static constexpr int kMaxCoinsInFlight = 8;

    void start() override;

    void Set_Data();
    void Reset_Seat();
    void On_Clk_Profile();
    eng::Routine Bet_Coin_Anim(std::string type, int amount);

    // Set_Data step 2 of the seat manager: picture cleared, the record's fields copied, seated.
    void Fill(const PLaying_Players_Info& record);
    void Clear_Picture();
    void hide_badges();
    // Shows a badge with `amount` (the running deal's known stake).
    static void show_badge(eng::Object* badge, int amount);
    static eng::Text* badge_label(eng::Object* badge);

protected:
    virtual bool Own_Seat() const = 0;
    int coins_in_flight_ = 0;
    virtual std::string empty_seat_picture() const = 0;
};
