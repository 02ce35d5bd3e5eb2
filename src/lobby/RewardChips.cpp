#include "lobby/RewardChips.h"

#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"

namespace RewardChips {
void Send() {
    // Called from the networks' callbacks, outside any message handler: nothing may throw here.
    if (!Game_Config::Instance || !SocketHandler::Instance) {
        eng::Log::write("reward chips not requested: no global state or connection");
        return;
    }
    SocketHandler::Instance->SendData(Envelope::make("URC", {{"user_id", Game_Config::Instance->_id}, {"rc", kChips}}));
}
} // namespace RewardChips
