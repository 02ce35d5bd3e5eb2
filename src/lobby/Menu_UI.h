#pragma once
#include <string>

#include "common/HomeView.h"
#include "platform/Behaviour.h"
#include "platform/Facebook.h"
#include "platform/Object.h"

namespace eng {
class Text;
class Image;
class Button;
} // namespace eng
class IMGLoader;

// The home screen: header, the three ways to a table, the side menu with the settings, the exit popup, the busy
// overlay, the win/loss summary and the rewarded-advertisement button. The hub the other lobby screens reach; the
// parts that other areas use are its HomeView.
class Menu_UI : public eng::Behaviour, public HomeView {
public:
    static inline Menu_UI* Inst = nullptr;

    IMGLoader* Profile_Picture = nullptr;
    eng::Text* Profile_Name = nullptr;
    eng::Text* Profile_Chips = nullptr;
    eng::Object* Select_Table_Screen = nullptr;
    eng::Template Select_Table_Row;
    eng::Object* Select_Table_Parent = nullptr;
    eng::Text* Chips_Select_Table = nullptr;
    eng::Text* Settng_UID = nullptr;
    eng::Object* Menu_Setting = nullptr;
    eng::Object* IAP = nullptr;
    eng::Object* Vibration_Off = nullptr;
    eng::Object* Sound_Off = nullptr;
    std::string Login_FB = "fb_login";
    std::string Logout_FB = "fb_logout";
    eng::Image* FB_Btn = nullptr;
    eng::Object* Leaderboard_Screen = nullptr;
    eng::Object* Leader_board_Parent = nullptr;
    eng::Template Leader_board_Row;
    eng::Object* Private_Table_Screen = nullptr;
    eng::Object* Friend_Request_Counter = nullptr;
    eng::Object* Profile_ = nullptr;
    eng::Object* Alert = nullptr;
    bool is_open = false;
    eng::Object* Win_Loss = nullptr;
    eng::Button* Ad_Btn = nullptr;
    eng::Image* img1 = nullptr;
    eng::Image* img2 = nullptr;

    // Row pitch of the table list.
    static constexpr float kRowPitch = 84;
    // The side menu's local x when open and when closed.
    static constexpr float kMenuOpenX = 430;
    static constexpr float kMenuClosedX = 1300;

    void awake() override {
        bind_instance(Inst);
        current = this;
    }
    void start() override;
    void update() override;

    void Main_Options(const std::string& key);
    void OnClkPause_Options(const std::string& key);
    void On_Clk_Tables(const std::string& table_id);
    void Open_Close_Anim(float x);
    void On_Close(eng::Object& widget);
    void On_IAp();
    void Alert_Pop_Op(bool quit);
    void On_Clk_Winloss_Close();
    void For_Leader_Board(const std::string& s);
    void On_Clk_Profile(const std::string& s);
    // The Facebook friends' ranking for a period: the Graph friends query, then "LB" with their ids.
    void GetFriends1(int time_counter);
    void Get_Fb_Frinds_IDs1(const eng::FacebookResult& result, int time_counter);

    // Rebuilds the table list from the catalogue.
    void Build_Table_List();
    // Whether one of the three rewarded formats would show something now.
    static bool rewarded_ad_available();
    // Shows a rewarded advertisement: the rewarded interstitial, else the rewarded video, else the secondary one.
    static void show_rewarded_ad();
    // The 1-in-4 interstitial of a home option: shown when a draw from 0 to 3 equals `value`.
    static void interstitial_chance(int value);

private:
    void toggle_alert(bool open);
};
