#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/JsonText.h"

namespace eng {
class Text;
class InputField;
class Button;
class Object;
} // namespace eng
class IMGLoader;

// The own profile panel of the home screen: name, games played and won, chips, and the name editor.
class Player_Profile_Menu : public eng::Behaviour {
public:
    static inline Player_Profile_Menu* Inst = nullptr;

    IMGLoader* PP = nullptr;
    eng::Text* U_Name = nullptr;
    eng::Text* Game_Played = nullptr;
    eng::Text* Game_Won = nullptr;
    eng::Text* Chips = nullptr;
    eng::InputField* Edit = nullptr;
    eng::Button* Send = nullptr;
    eng::Object* Edit_Popup = nullptr;

    void awake() override { bind_instance(Inst); }
    void update() override;

    void On_Clk_Edit_Save_CLose(const std::string& choice);

    // The "EUN" answer: the new name is at the top level.
    static void Answer(const eng::JsonText& e);
};
