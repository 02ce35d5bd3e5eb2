#pragma once
#include <functional>
#include <optional>
#include <string>

namespace eng {

// The gallery picker: one picture chosen by the desktop's file chooser, or a file dropped on the window, which
// answers an open pick. Main thread; the answer comes on the main thread.
class Gallery {
public:
    using Picked = std::function<void(std::optional<std::string> path)>; // nullopt: cancelled
    virtual ~Gallery() = default;

    virtual bool is_busy() const = 0;
    virtual void pick_image(const std::string& title, const std::string& mime, Picked done) = 0;
    // A file dropped on the window: the answer of the pick in progress, else handed to the drop handler.
    virtual void drop(const std::string& path) = 0;
    // Who takes a drop while no pick is open (the screen that offers a picture change); empty: drops are ignored.
    std::function<void(const std::string& path)> on_drop;
};

} // namespace eng
