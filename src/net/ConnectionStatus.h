#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/Vec.h"

namespace eng {
class Object;
class Text;
} // namespace eng

// While the server cannot be reached, says so: which address, that it is retrying and how many tries have failed,
// and shows a way out (Quit). Used on the loading screen and in the no-connection popup.
class ConnectionStatus : public eng::Behaviour {
public:
    eng::Text* Status = nullptr;
    eng::Object* Quit = nullptr;

    void update() override;
    void On_Clk_Quit();

    // The line to show; empty while nothing has failed.
    static std::string Text();

    // The status line at `pos` under `parent`, and its Quit button at `quit_pos`, shown only while there is a line.
    static ConnectionStatus& Build(eng::Object& parent, eng::Vec2 pos, eng::Vec2 size, int font_size,
                                   eng::Vec2 quit_pos);
};
