#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Image;
class Object;
} // namespace eng

// The picture widget: completes a server address, downloads it, and shows it in PP; the Loader mark shows while
// PP holds no picture (a download or a built-in sprite). No cache: every LoadIMG downloads again.
class IMGLoader : public eng::Behaviour {
public:
    eng::Image* PP = nullptr;
    eng::Object* Loader = nullptr;
    std::string URL;

    // The table's own-seat rule, run when a download starts on a loader whose object is named "0". The table
    // scene sets it while it is loaded; elsewhere it is empty and nothing happens.
    static inline std::function<void(eng::Object& seat)> OwnSeatRule;

    void awake() override { alive_ = std::make_shared<bool>(true); }
    void update() override;
    void on_destroy() override { *alive_ = false; }

    // Only the latest call's download is shown: one that completes after another LoadIMG or a Clear is dropped.
    void LoadIMG(const std::string& address);
    // Empties the picture (the mark shows until the next download completes).
    void Clear();
    bool has_picture() const;

    // A loader with its picture and mark, as scene data: the picture fills `size`.
    static IMGLoader& Build(eng::Object& parent, const std::string& name, float x, float y, float size,
                            bool round = true);

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    unsigned generation_ = 0; // counts LoadIMG and Clear calls
};
