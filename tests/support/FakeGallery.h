#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Gallery.h"

// A scripted gallery picker: the test answers the open pick (or drops a file).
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
    void answer(std::optional<std::string> path) {
        busy = false;
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(path));
    }

    bool busy = false;
    Picked pending;
    std::vector<std::pair<std::string, std::string>> picks;
};
