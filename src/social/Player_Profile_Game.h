#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/JsonText.h"

namespace eng {
class Button;
class Object;
class Text;
} // namespace eng
class IMGLoader;

// The table's player profile popup: another player's figures and the social actions that fit the relation the
// server reports, changed locally as the player acts; for the own seat only the figures.
class Player_Profile_Game : public eng::Behaviour {
public:
    static inline Player_Profile_Game* Inst = nullptr;

    std::string ID; // the shown player, as the server names it
    std::string Unique_ID;
    std::string isFriend = "0";  // "1" friends
    std::string isBlocked = "0"; // "1" the player blocked the shown player
    std::string isAccept = "0";  // "1" request sent, "2" request received, "0" none
    bool is_Robot = false;
    std::string isOtherUserBlock = "0"; // "1" the shown player blocked the player
    IMGLoader* PP = nullptr;
    eng::Text* U_Name = nullptr;
    eng::Text* Chips = nullptr;
    eng::Text* Total_Played = nullptr;
    eng::Text* Game_Won = nullptr;
    eng::Object* Add_Friend = nullptr; // its first child is the caption
    eng::Object* Block = nullptr;      // likewise
    eng::Object* Chat = nullptr;
    eng::Object* Friend_request = nullptr;

    void awake() override { bind_instance(Inst); }
    void start() override;
    void update() override;

    void On_Clk_Add();
    void On_Block();
    void On_Clk_Accept_Reject(const std::string& choice);
    void On_Clk_Chat(const std::string& id);
    void On_Close();
    void Reset();

    // The "UP" answer.
    static void On_Profile(const eng::JsonText& e);

    // The popup's widgets, built into the table's profile popup.
    static void Build(eng::Object& popup);

private:
    bool own() const;
    bool has_ids() const;
    // Whether `code` may go out for the shown player; says why not in the log.
    bool can_act(const char* code) const;
    void send(const std::string& code);
};
