#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Button;
class Image;
class Text;
} // namespace eng
class IMGLoader;

// One shown friend of the home screen's friends list.
class Friend_List_Row : public eng::Behaviour {
public:
    std::string ID;
    std::string Unique_ID;
    std::string Socket_ID;
    std::string Room_ID;
    eng::Image* Online_Offline = nullptr;
    bool Is_Blocked = false; // the row belongs to the blocked list
    IMGLoader* PP = nullptr;
    eng::Text* Name = nullptr;
    eng::Text* Chips = nullptr;
    eng::Button* Join_Btn = nullptr;
    eng::Object* Block_Btn = nullptr; // its first child is the caption
    eng::Button* ChatBtn = nullptr;
    std::string Online_Sprite; // the two faces of the online mark, given by the list
    std::string Offline_Sprite;

    void update() override;

    void On_Join();
    void On_Chat();
    void On_Block();
};
