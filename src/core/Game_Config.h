#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/For_Custom_Ads.h"
#include "core/Ledger.h"
#include "core/PLaying_Players_Info.h"
#include "core/Table_Value.h"
#include "platform/Behaviour.h"
#include "platform/Json.h"

// The global state: who the player is, the balance, the catalogue, the table and the running deal. Lives on the
// connection object for the whole process.
class Game_Config : public eng::Behaviour {
public:
    static inline Game_Config* Instance = nullptr;
    // What leaving "Loading" shows (the interstitial rule); set where the areas are wired together.
    static inline void (*on_leave_loading)() = nullptr;
    // The interstitial rule, for the table's ways out (leaving, standing up); set where the areas are wired together.
    static inline void (*show_interstitial)() = nullptr;

    std::string DEVICE_ID;
    std::string NextScene;
    std::string AvatarID;
    std::string RoomID;
    std::vector<Table_Value> Tables_;
    std::string _id;
    std::string userName;
    std::string UniqueID;
    std::string UserID;
    bool isRobot = false;
    int Coin = 0;
    std::string ProfilePic;
    std::int64_t Chips{}; // the balance: written by `ledger` alone
    std::string Display_Chips;
    std::string PP;
    int Slot_Number = 0;
    int Total_Played = 0;
    int Total_Won = 0;
    std::int64_t Chips_After_Game = 0;
    bool After_Game = false;
    bool Is_in_Table = false;
    bool is_Playing = false;
    std::string Table_ID;
    std::vector<PLaying_Players_Info> Currently_Playing;
    int boot_Value = 0;
    bool IsReJoinTable = false;
    std::string RoomID_For_RejoinTable;
    int Total_Players = 5;
    bool Is_Game_Started = false;
    std::string Bid_Card;
    std::vector<std::string> Andar_card_List;
    std::vector<std::string> Bahar_card_List;
    int TotalPlayerCounter = 0;
    float Remain_Millisecond = 0;
    std::vector<For_Custom_Ads> Custom_AD_List;
    // The table's facts and the one writer of `Chips` and `Bid_Card`.
    Ledger ledger{Chips, Bid_Card};

    void awake() override;
    void start() override;
    void on_destroy() override;

    std::string Device_Type() const;
    static void LoadNextScene(const std::string& scene);
    std::string _ID() const { return _id; }
    eng::Json RoomLeave___RL() const;
    // Kept on purpose, given operations: the rejoin prompt's two buttons. This client rejoins without asking, so no
    // scene binds them.
    void IsRejoin_Yes();
    void IsRejoin_No();
    // The table-state reset on leaving a table.
    void reset_table_state();

    // Every field, in declared order (the automation driver's `state`).
    eng::Json to_json() const;
};
