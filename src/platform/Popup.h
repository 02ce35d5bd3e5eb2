#pragma once
#include <functional>

#include "platform/Behaviour.h"

namespace eng {

// Makes its object a popup of the world's one popup stack: drawn above everything of the scene while open, the
// topmost one takes the back key, and what lies under it takes no click.
class Popup : public Behaviour {
public:
    Popup() = default;
    explicit Popup(std::function<void()> close, std::function<bool()> is_open = {})
        : close(std::move(close)), is_open(std::move(is_open)) {}

    // What the back key does while this is the topmost popup; none: only the game closes it (the key stops here).
    std::function<void()> close;
    // Whether it is open; none: shown and not shrunk to nothing (a popup that slides away says so itself).
    std::function<bool()> is_open;
    // The stack dims the scene under it and swallows clicks outside it (default); false for a popup that covers
    // the screen with a shade of its own.
    bool dims = true;
    // One that opens by itself (a bonus, a result, an invitation) waits while another popup is open, instead of
    // opening over it (default false: it opens at once, over the others).
    bool waits_turn = false;

    // The test the stack uses.
    bool open() const;

    ~Popup() override;
    void awake() override;
    void on_destroy() override;
};

} // namespace eng
