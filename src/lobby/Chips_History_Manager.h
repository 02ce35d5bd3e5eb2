#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lobby/Chips_History_Data.h"
#include "platform/Behaviour.h"
#include "platform/JsonText.h"
#include "platform/Object.h"

// The chips history screen: the server's record of chip movements, newest first as sent.
class Chips_History_Manager : public eng::Behaviour {
public:
    static inline Chips_History_Manager* Inst = nullptr;

    eng::Object* Parent_ = nullptr;
    eng::Template Row;
    eng::Object* Screen = nullptr;
    std::vector<Chips_History_Data> Chips_History_List;

    static constexpr float kRowPitch = 64;

    void awake() override { bind_instance(Inst); }

    void Open_Close(bool open);
    void Set_data();

    // The "CH" answer.
    static void Answer(const eng::JsonText& e);
    // A date-time with its offset ("2026-12-23T10:00:00.000+05:30", "...Z") in the local time zone, written in the
    // locale's date and time form; nullopt when it is not such a date.
    static std::optional<std::string> local_date(const std::string& stamp);
};
