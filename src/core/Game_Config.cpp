/*
 * Holds the shared game state and offers it as one JSON snapshot. On waking, the component
 * registers itself as the instance, reads the device id and installs a state provider that calls
 * back into it. Scene loads record their target first, and the table reset works through the
 * ledger for what the ledger owns.
 */
#include "core/Game_Config.h"

#include "core/Envelope.h"
#include "core/Outbox.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/World.h"

void Game_Config::awake() {
    bind_instance(Instance);
    auto& app = *eng::world().services().app;
    DEVICE_ID = app.device_unique_id();
    app.keep_awake(true);
    // The lambda keeps a bare this, so it must not outlive the component; on_destroy clears it for
    // that reason.
    eng::world().state_provider = [this] { return to_json(); };
}

void Game_Config::on_destroy() {
    // The world can be gone before this component is, hence the lookup that allows null.
    if (auto* w = eng::World::current_or_null())
        w->state_provider = nullptr;
}

void Game_Config::start() {
    After_Game = false;
}

std::string Game_Config::Device_Type() const {
    // Every platform other than IPhone counts as "android".
    return eng::world().services().app->platform() == eng::Platform::IPhone ? "ios" : "android";
}

void Game_Config::LoadNextScene(const std::string& scene) {
    auto& w = eng::world();
    // The hook has to run before load_scene, while "Loading" is still the active scene.
    if (w.active_scene() == "Loading" && on_leave_loading)
        on_leave_loading();
    eng::Log::write("<color=white> LoadNextScene ==>  </color>" + scene);
    // The method is static and also works without an instance; the target is then just not
    // recorded.
    if (Instance)
        Instance->NextScene = scene;
    w.load_scene(scene);
}

// Builds the message without sending it. Call it while RoomID still names the room being left.
eng::Json Game_Config::RoomLeave___RL() const {
    eng::Log::write("Leave Room....  id =" + _id);
    return Envelope::make("RL", {{"user_id", _id}, {"roomId", RoomID}});
}

void Game_Config::IsRejoin_Yes() {
    if (IsReJoinTable)
        LoadNextScene("Game");
}

void Game_Config::IsRejoin_No() {
    eng::Log::write("Room Leave Called ........");
    IsReJoinTable = false;
    Outbox::Send(RoomLeave___RL());
}

// RoomID, Currently_Playing and the rejoin fields keep their values; a caller that wants them
// cleared must do so itself.
void Game_Config::reset_table_state() {
    Table_ID.clear();
    // This also empties Bid_Card, which the ledger holds by reference. Chips stays as it is.
    ledger.table_cleared();
    Andar_card_List.clear();
    Bahar_card_List.clear();
    Is_Game_Started = false;
}

eng::Json Game_Config::to_json() const {
    // The lists are copied into arrays, so a snapshot does not follow later changes.
    eng::Json tables = eng::Json::array();
    for (auto& t : Tables_)
        tables.push_back({{"ID", t.ID}, {"Name", t.Name}, {"Boot_Value", t.Boot_Value}});
    eng::Json players = eng::Json::array();
    for (auto& p : Currently_Playing)
        players.push_back({{"ID", p.ID},
                           {"U_name", p.U_name},
                           {"Chips", p.Chips},
                           {"Profile_Img", p.Profile_Img},
                           {"Is_Active", p.Is_Active},
                           {"slot_Number", p.slot_Number},
                           {"Is_Robot", p.Is_Robot},
                           {"Andar_Bid", p.Andar_Bid},
                           {"Bahar_Bid", p.Bahar_Bid}});
    eng::Json ads = eng::Json::array();
    for (auto& a : Custom_AD_List)
        ads.push_back({{"Name", a.Name}, {"Package_Name", a.Package_Name}, {"Photo", a.Photo}});
    // Keys are assigned in the order the fields are declared; put a new field at the matching
    // place.
    eng::Json j = eng::Json::object();
    j["DEVICE_ID"] = DEVICE_ID;
    j["NextScene"] = NextScene;
    j["AvatarID"] = AvatarID;
    j["RoomID"] = RoomID;
    j["Tables_"] = tables;
    j["_id"] = _id;
    j["userName"] = userName;
    j["UniqueID"] = UniqueID;
    j["UserID"] = UserID;
    j["isRobot"] = isRobot;
    j["Coin"] = Coin;
    j["ProfilePic"] = ProfilePic;
    j["Chips"] = Chips;
    j["Display_Chips"] = Display_Chips;
    j["PP"] = PP;
    j["Slot_Number"] = Slot_Number;
    j["Total_Played"] = Total_Played;
    j["Total_Won"] = Total_Won;
    j["Chips_After_Game"] = Chips_After_Game;
    j["After_Game"] = After_Game;
    j["Is_in_Table"] = Is_in_Table;
    j["is_Playing"] = is_Playing;
    j["Table_ID"] = Table_ID;
    j["Currently_Playing"] = players;
    j["boot_Value"] = boot_Value;
    j["IsReJoinTable"] = IsReJoinTable;
    j["RoomID_For_RejoinTable"] = RoomID_For_RejoinTable;
    j["Total_Players"] = Total_Players;
    j["Is_Game_Started"] = Is_Game_Started;
    j["Bid_Card"] = Bid_Card;
    j["Andar_card_List"] = Andar_card_List;
    j["Bahar_card_List"] = Bahar_card_List;
    j["TotalPlayerCounter"] = TotalPlayerCounter;
    j["Remain_Millisecond"] = Remain_Millisecond;
    j["Custom_AD_List"] = ads;
    return j;
}
