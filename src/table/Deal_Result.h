#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Object;
class Text;
} // namespace eng

// Shows a deal's result where the player looks: the winning side at the top once its card lands, and with the
// win marks the own seat's net result ("+900", "-1,000") rising from the seat. It only reads the table's state.
class Deal_Result : public eng::Behaviour {
public:
    eng::Object* Winner = nullptr;            // the banner, in the countdown banner's place
    eng::Text* Winner_Txt = nullptr;          // "ANDAR WINS" / "BAHAR WINS"
    eng::Object* Own_Result = nullptr;        // the rising amount, a text
    eng::Object* Countdown = nullptr;         // the countdown banner, in the same place
    float Rise = 60;                          // canvas units the amount rises
    static constexpr double kShowAfter = 1.5; // with the win marks
    static constexpr double kShowFor = 3.0;

    void start() override;
    void update() override;

    // "12,345", "-1,000".
    static std::string Grouped(long long amount);
    // "+900", "-1,000", "0".
    static std::string Signed(long long amount);
    // 0 when a card of the Andar row is shown highlighted (the winning card), 1 for the Bahar row, else -1.
    static int Highlighted_Side(const eng::Object* andar, const eng::Object* bahar);
    static size_t Cards(const eng::Object* row);
    // The net result shown for the own seat: what the deal did to the balance.
    static long long Net(long long stakes, int win_amount, int loss_amount);

private:
    void show_own(long long net);
    int last_chips_ = 0;
    long long stakes_ = 0;
    bool had_lines_ = false;
    float rest_y_ = 0;
};
