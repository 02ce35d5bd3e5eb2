#pragma once
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/JsonText.h"
#include "platform/Object.h"
#include "social/Friend_Data.h"

// The home screen's friends screen: the friends of the last "FL" answer filtered into rows by tab (Facebook or
// All, online first), the pending requests and the blocked players.
class Friend_List_Manager : public eng::Behaviour {
public:
    static inline Friend_List_Manager* Inst = nullptr;

    std::vector<Friend_Data> Friend_List;
    eng::Object* Buddies = nullptr;
    eng::Object* Requests = nullptr;
    eng::Object* Online = nullptr; // the Facebook sub-tab
    eng::Object* All = nullptr;
    eng::Object* Blocked = nullptr;
    eng::Template Request_Row; // carries a Friend_Request_Row
    eng::Object* Login_Btn = nullptr;
    eng::Object* List_Of_Friends = nullptr;
    std::string Online_Sprite = "online";
    std::string Offline_Sprite = "offline";
    int Upper_Counter = 1; // 1 Facebook, 2 All
    int Left_Counter = 1;  // 1 friends, 2 requests, 3 blocked

    // Row pitch of the list, and where the list's top edge sits below its anchor with and without the sub-tabs.
    static constexpr float kRowPitch = 96;
    static constexpr float kTopWithSubTabs = -164;
    static constexpr float kTopWithoutSubTabs = -76;

    // The list starts empty on both first tabs with the home scene; its start() would come only when the
    // screen is first shown, after the answer it shows.
    void awake() override { bind_instance(Inst); }
    void update() override;

    void On_Clk_Friend_Btn(const std::string& choice);
    void For_upper_Line(int n);
    void Set_Row_List(const std::string& choice);
    void On_add_Block_users(const std::string& id, const std::string& choice);

    // "FL" on the home screen and "LFR".
    static void On_Friend_List(const eng::JsonText& e);
    static void On_Request_List(const eng::JsonText& e);

    // The "FL" request; `flt` 1 for a guest, 2 after a Facebook sign-in.
    static void Send_FrindList(eng::Json ids, int flt);

private:
    void show_loader(bool on);
    // The friends and their rows go: a closed screen keeps none of them, and a new answer starts from nothing.
    void drop_friends();
};
