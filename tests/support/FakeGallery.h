#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Gallery.h"
#include "platform/desktop/PictureWorker.h"

// A scripted gallery picker: the test answers the open pick (or drops a file). Picked files are loaded by the
// real picture thread, as on the desktop.
class FakeGallery : public eng::Gallery {
public:
    bool is_busy() const override { return busy; }
    void pick_image(const std::string& title, const std::string& mime, Picked done) override {
        picks.push_back({title, mime});
        pending = std::move(done);
        busy = true;
    }
    void drop(const std::string& path) override {
        if (pending)
            answer(path);
        else if (on_drop)
            on_drop(path);
    }
    void load_image(const std::string& path, int max_side, Loaded done) override {
        loads.push_back(path);
        worker->load_png(path, max_side, [this, done = std::move(done)](const eng::PickedImage& image) {
            ++loaded;
            done(image);
        });
    }
    void answer(std::optional<std::string> path) {
        busy = false;
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(path));
    }

    bool busy = false;
    Picked pending;
    std::vector<std::pair<std::string, std::string>> picks;
    std::vector<std::string> loads;
    size_t loaded = 0;                          // answers of load_image handed to the game
    std::unique_ptr<eng::PictureWorker> worker; // on the test world's queue; gone before the world
};
