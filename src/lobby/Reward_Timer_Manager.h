#pragma once
#include "platform/Behaviour.h"

namespace eng {
class Object;
}

// The gift panel that a scene event opens.
class Reward_Timer_Manager : public eng::Behaviour {
public:
    static inline Reward_Timer_Manager* Inst = nullptr;

    int Total_Time = 0;
    int Minute = 0;
    int Second = 0;
    eng::Object* GiftPannel = nullptr;

    void awake() override { bind_instance(Inst); }

    void GetReward(int minReward);
    void claim();
};
