/*
 * Shows the gift panel when GetReward is called with exactly 120, and hides it on claim.
 */
#include "lobby/Reward_Timer_Manager.h"

#include "platform/Object.h"

void Reward_Timer_Manager::GetReward(int minReward) {
    if (minReward == 120 && GiftPannel)
        GiftPannel->set_active(true);
}

void Reward_Timer_Manager::claim() {
    if (GiftPannel)
        GiftPannel->set_active(false);
}
