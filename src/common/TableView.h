#pragma once
#include <functional>
#include <string>

namespace eng {
class Object;
} // namespace eng

// What the table scene offers the popups of other areas built into it (the player profile, the invitation) and
// personal chat. Wired in app/, where the areas meet; each asks the table's live controllers, so that outside a
// table it does nothing and `loader` gives no overlay.
struct TableView {
    static inline std::function<eng::Object*()> loader;                     // the table's busy overlay
    static inline std::function<void(bool shown)> dim;                      // the dimming layer under the popups
    static inline std::function<void()> open_invitation;                    // over the dimming layer
    static inline std::function<void(const std::string& message)> own_chat; // in the own seat's bubble
};
