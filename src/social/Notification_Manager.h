#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/JsonText.h"
#include "platform/Object.h"
#include "social/Notification_Data.h"

// The home screen's notification screen, and the unread count of every scene.
class Notification_Manager : public eng::Behaviour {
public:
    static inline Notification_Manager* Inst = nullptr;

    std::vector<Notification_Data> Notification_List;
    eng::Object* Screen = nullptr;
    eng::Template Row; // carries a Notification_Row
    eng::Object* No_Notification = nullptr;
    eng::Object* Parent = nullptr;

    static constexpr float kRowPitch = 110;

    void awake() override { bind_instance(Inst); }
    void update() override;

    void Open_Close(bool open);

    // "NL" on the home screen; "NC" in every scene.
    static void On_List(const eng::JsonText& e);
    static void On_Count(const eng::JsonText& e);
};
