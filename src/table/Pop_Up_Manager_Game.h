#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace eng {
class Object;
class Text;
} // namespace eng

// The table's popups, opened over a dimming layer, and the side menu's options.
class Pop_Up_Manager_Game : public eng::Behaviour {
public:
    static inline Pop_Up_Manager_Game* Inst = nullptr;

    enum Popup { Leave = 0, Profile = 1, Invitation = 2, Chat = 3, Info = 4 };

    eng::Object* Black_Layer = nullptr;
    std::vector<eng::Object*> PopUp_List; // by Popup index
    eng::Text* Boot_Amount = nullptr;
    eng::Text* Max = nullptr;
    eng::Text* Min = nullptr;

    // The invitation window's opening (it asks for the friend list first); without it the window opens bare.
    static inline std::function<void()> invitation_opener;

    void awake() override { bind_instance(Inst); }
    void start() override;

    void On_Clk_Menu_Options(int n);
    void On_Clk_Alert_Popup_Option(const std::string& s);
    void On_Clk_Info(int s);

    // Scales popup i up from nothing over 0.3 s; Close sets it to nothing at once.
    void Open(int i);
    void Close(int i);
    // An empty seat tapped while seated: the friend invitation window.
    void Open_Invitation();
};
