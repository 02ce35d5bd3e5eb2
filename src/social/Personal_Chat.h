#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Button;
class InputField;
class Object;
class Text;
} // namespace eng
class IMGLoader;

// The one personal chat popup, on the connection object: from home a message goes out as "SM", at a table as a
// personal table message ("GSM" type 1) that also shows in the own seat's bubble.
class Personal_Chat : public eng::Behaviour {
public:
    static inline Personal_Chat* Inst = nullptr;

    IMGLoader* PP = nullptr;
    eng::Text* U_name = nullptr;
    eng::Button* Send = nullptr;
    std::string ID; // the addressee, as the server names it
    eng::InputField* S = nullptr;

    void awake() override { bind_instance(Inst); }
    void update() override;

    void On_Clk_Send();
    void On_Clk_close();

    // What every opener does: shows the popup addressed to `id`, with its picture and name, and an empty field.
    static void Open(const std::string& id, const std::string& picture, const std::string& name);

    // The popup's widgets, built into the connection object's chat popup.
    static void Build(eng::Object& popup);

private:
    void hide();
};
