/*
 * One row's text fields, held as pointers that start null, with the component registered through
 * Inst on awake.
 */
#pragma once
#include "platform/Behaviour.h"

namespace eng {
class Text;
}

// One row of the chips history.
class Chips_History_Row : public eng::Behaviour {
public:
    static inline Chips_History_Row* Inst = nullptr;

    eng::Text* Date = nullptr;
    eng::Text* Action = nullptr;
    eng::Text* Chips = nullptr;
    eng::Text* Type = nullptr;

    void awake() override { bind_instance(Inst); }
};
