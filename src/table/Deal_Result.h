#pragma once
#include <cstdint>
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Object;
class Text;
} // namespace eng

// Shows a deal's result where the player looks: the winning side at the top once its card lands, and with the
// win marks the own seat's net result ("+900", "-1,000") rising from the seat. It only reads the ledger.
class Deal_Result : public eng::Behaviour {
public:
    eng::Object* Winner = nullptr;            // the banner, in the countdown banner's place
    eng::Text* Winner_Txt = nullptr;          // "ANDAR WINS" / "BAHAR WINS"
    eng::Object* Own_Result = nullptr;        // the rising amount, a text
    eng::Object* Countdown = nullptr;         // the countdown banner, in the same place
    float Rise = 60;                          // canvas units the amount rises
    static constexpr double kShowAfter = 1.5; // with the win marks
    static constexpr double kShowFor = 3.0;
    static constexpr double kCardLands = 0.5; // the winning card's flight

    void start() override;
    void update() override;

    // "12,345", "-1,000".
    static std::string Grouped(long long amount);
    // "+900", "-1,000", "0".
    static std::string Signed(long long amount);

private:
    void show_own(long long net);
    int winner_ = -1;
    bool landed_ = false; // the winning card has reached its row
    std::uint64_t results_ = 0;
    float rest_y_ = 0;
};
