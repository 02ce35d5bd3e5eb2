#pragma once
#include <cstdint>
#include <vector>

#include "core/For_Win.h"
#include "platform/Behaviour.h"
#include "platform/Routine.h"

namespace eng {
class Object;
} // namespace eng
class SeatWidget;
class Time_Manager;

// The seat manager: turns the ring so that the player sits at seat 0 and keeps the seat widgets in step with
// the seated players.
class Player_Manager : public eng::Behaviour {
public:
    static inline Player_Manager* Inst = nullptr;

    std::vector<int> Positions_List;   // by server slot: the seat showing that slot
    std::vector<eng::Object*> Players; // the seats in ring order; element 0 is the own seat, named "0"
    std::vector<For_Win> After_Win;    // the lines of the last "WIN"

    void awake() override { bind_instance(Inst); }
    void start() override;

    void Rotation_Indexes();
    void Set_Data();
    void Set_New_User_Join_Data();
    void Hard_Reset();
    // What a "WIN" is settled against, taken when it arrives: the ledger's table it came from and the ticket of
    // its credit (0: nothing to credit).
    struct Win_Context {
        std::uint64_t table = 0;
        std::uint64_t ticket = 0;
    };
    // 1.5 s after "WIN": win marks on the winners' seats of that table, and the own credit reaches the balance.
    // Runs on the event receiver with the lines of its own "WIN", so a new deal's reset or a switch of tables
    // within those 1.5 s cannot drop the result or move it to another table.
    static eng::Routine Set_Data_After_Win(std::vector<For_Win> lines, Win_Context context);

    // The widget of seat i: the own-seat widget on the seat named "0", the opponent widget otherwise.
    SeatWidget* Widget(size_t seat) const;
    Time_Manager* Timer(size_t seat) const;
    // The seat showing `slot`, or -1 when the slot or its seat does not exist.
    int Seat_Of_Slot(int slot) const;

private:
    // Each seat's widget and timer as found on it: a bet or a chat line asks for them on every seat.
    struct Found {
        const eng::Object* seat = nullptr;
        size_t components = 0;
        bool own = false;
        SeatWidget* widget = nullptr;
        Time_Manager* timer = nullptr;
    };
    mutable std::vector<Found> found_;
    const Found* Lookup(size_t seat) const;
};
