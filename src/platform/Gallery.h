#pragma once
#include <functional>
#include <optional>
#include <string>

namespace eng {

// A picked picture made ready to upload: PNG bytes, no side longer than asked.
struct PickedImage {
    std::string png; // empty when the file could not be used
    int width = 0;
    int height = 0;
    std::string error; // why, when png is empty
};

// The gallery picker: one picture chosen by the desktop's file chooser, or a file dropped on the window, which
// answers an open pick. Main thread; the answers come on the main thread.
class Gallery {
public:
    using Picked = std::function<void(std::optional<std::string> path)>; // nullopt: cancelled
    using Loaded = std::function<void(const PickedImage& image)>;
    virtual ~Gallery() = default;

    virtual bool is_busy() const = 0;
    virtual void pick_image(const std::string& title, const std::string& mime, Picked done) = 0;
    // A file dropped on the window: the answer of the pick in progress, else handed to the drop handler.
    virtual void drop(const std::string& path) = 0;
    // Reads, decodes, scales down (proportions kept) to `max_side` and encodes as PNG off the main thread, so that
    // no frame waits on a picture; `done` runs on the main thread, always later than the call.
    virtual void load_image(const std::string& path, int max_side, Loaded done) = 0;
    // Who takes a drop while no pick is open (the screen that offers a picture change); empty: drops are ignored.
    std::function<void(const std::string& path)> on_drop;
};

} // namespace eng
