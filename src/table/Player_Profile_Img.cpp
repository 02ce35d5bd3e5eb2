/*
 * Hooks the own seat into the picture loader for as long as the widget lives, so that each picture
 * load there also switches the footer and the stand-up button to match who sits on it.
 */
#include "table/Player_Profile_Img.h"

#include "common/IMGLoader.h"
#include "core/Game_Config.h"
#include "platform/Object.h"
#include "table/Game_Controller.h"
#include "table/Opp_Profile_Img.h"

void Player_Profile_Img::awake() {
    bind_instance(Inst);
    IMGLoader::OwnSeatRule = [](eng::Object& seat) { Own_Seat_Rule(seat); };
}

void Player_Profile_Img::on_destroy() {
    IMGLoader::OwnSeatRule = nullptr;
}

std::string Player_Profile_Img::empty_seat_picture() const {
    return Opp_Profile_Img::Inst ? Opp_Profile_Img::Inst->Invite_Frnd : std::string();
}

void Player_Profile_Img::Own_Seat_Rule(const eng::Object& loader_object) {
    if (loader_object.name != "0")
        return;
    auto* seat = loader_object.get<Player_Profile_Img>();
    auto* table = Game_Controller::Inst;
    if (!seat || !table || !Game_Config::Instance)
        return;
    // Compares with the ID the widget holds now, so Fill must have run before the load starts.
    const bool own = seat->ID == Game_Config::Instance->_id;
    if (table->Footer)
        table->Footer->set_active(own);
    table->isImSetting = own;
    if (table->StendUpButton)
        table->StendUpButton->set_active(own);
}
