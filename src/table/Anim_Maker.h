#pragma once
#include <memory>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "platform/ObjectPool.h"
#include "platform/Routine.h"
#include "platform/Vec.h"

// A simpler single-row dealing animator, kept on purpose with the table (a given controller): only its scene
// control calls it.
class Anim_Maker : public eng::Behaviour {
public:
    eng::Object* Main_Card = nullptr; // the flying card; keeps its own picture
    std::shared_ptr<eng::ObjectPool> Card_Pool;
    eng::Object* Parent = nullptr; // the one row
    std::vector<float> Positions_Cards;
    eng::Object* Andar_Scroll = nullptr; // not used by the behaviour
    eng::Object* Bahar_Scroll = nullptr;
    int counter = 0;
    int Rotate_Counter = 0;

    void start() override;

    void Bet_Card_Anim();
    void MoveBallTitle(eng::Vec2 position);
    // Lands card n of the row.
    eng::Routine Wait_(int n);
};
