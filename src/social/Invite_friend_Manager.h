#pragma once
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/JsonText.h"
#include "platform/Object.h"
#include "social/Friend_Data_Game.h"

// The table's invitation popup: the friends of the last "FL" answer who can be invited (online, at no table),
// and under All and Offline the offline ones, whom no invitation reaches.
class Invite_friend_Manager : public eng::Behaviour {
public:
    static inline Invite_friend_Manager* Inst = nullptr;

    std::vector<Friend_Data_Game> Friend_List;
    int Left_Counter = 1; // 1 Online, 2 All, 3 Offline
    eng::Object* Online = nullptr;
    eng::Object* All_friends = nullptr;
    eng::Object* Offline = nullptr;
    eng::Template Row; // carries an Invite_Friend_Row
    eng::Object* Parent = nullptr;
    std::string Online_S = "online";
    std::string Offline_S = "offline";

    static constexpr float kRowPitch = 96;

    void awake() override { bind_instance(Inst); }
    void update() override;

    void On_Clk_Invite_Btn(const std::string& choice);
    void Set_Data(const std::string& choice);
    void Set_Online_Data();

    // "FL" at the table.
    static void On_Friend_List(const eng::JsonText& e);
    // The table's "FL" request: no "user_uid", and "flt" 2 for guests too.
    static void Friend_List1(eng::Json ids);

    static bool Invitable(const Friend_Data_Game& r) { return !r.Is_Block && r.Online() && r.Room_ID.empty(); }

private:
    void build(bool invitable, bool offline, bool marks);
    // The friends and their rows go: a closed popup keeps none of them, and a new answer starts from nothing.
    void drop_friends();
    void hide_loader();
};
