#pragma once
#include <memory>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Http.h"

// The picture change: a picture from the gallery picker (or dropped on the window while the profile is open),
// scaled to at most 512 px a side, uploaded; the server's answer names the new picture address.
class OpenGlry : public eng::Behaviour {
public:
    static inline OpenGlry* Inst = nullptr;

    static constexpr int kMaxSide = 512;

    void awake() override;
    void on_destroy() override;

    void Galry();
    // A picked file: loaded, scaled and uploaded; nothing happens when it cannot be read.
    void Picked(const std::string& path);
    void Upload(const eng::ImageData& image);

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
