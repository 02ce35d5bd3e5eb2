#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace eng {
class Object;
class Text;
} // namespace eng

// The content of the home screen's result popup: the chips won or lost at the table just left, and a row of
// promotion tiles. Fills itself each time the popup becomes visible.
class Custom_Adds : public eng::Behaviour {
public:
    static inline Custom_Adds* Inst = nullptr;

    // Each tile is a button whose first child carries a picture loader and a button, and whose second child is a
    // text.
    std::vector<eng::Object*> Pre_;
    eng::Text* Heder = nullptr;

    void awake() override { bind_instance(Inst); }
    void update() override;

    void On_Clk_It(const std::string& package);
    // The header and tiles from the global state; called when the popup becomes visible.
    void Fill();

    static std::string header_for(std::int64_t chips_after_game);

    // Scene data for the home screen: the header and `tiles` promotion tiles built into `popup`, with this
    // controller attached to it.
    static Custom_Adds& Build(eng::Object& popup, int tiles = 3);

private:
    long last_frame_ = -2;
};
