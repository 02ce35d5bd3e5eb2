#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {

class Text;

// The short on-screen message: a persistent overlay object named "Toast" whose text stays for the toast's duration.
class Toast : public Behaviour {
public:
    static constexpr double kShort = 2.0;
    static constexpr double kLong = 3.5;

    // Shows `text` over any scene; a new toast replaces the one showing.
    static void show(const std::string& text, double seconds = kShort);

    void update() override;

private:
    static Toast* ensure();
    Text* text_ = nullptr;
    double hide_at_ = 0;
};

} // namespace eng
