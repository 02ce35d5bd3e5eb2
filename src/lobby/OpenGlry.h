#pragma once
#include <memory>
#include <string>

#include "platform/Behaviour.h"

// The picture change: a picture from the gallery picker (or dropped on the window while the profile is open),
// scaled to at most 512 px a side, uploaded; the server's answer names the new picture address.
class OpenGlry : public eng::Behaviour {
public:
    static inline OpenGlry* Inst = nullptr;

    static constexpr int kMaxSide = 512;
    static constexpr const char* kUnreadable = "That file could not be read as a PNG or JPEG picture.";

    void awake() override;
    void on_destroy() override;

    void Galry();
    // A picked file: loaded and scaled off the main thread, then uploaded; a toast when it cannot be read.
    void Picked(const std::string& path);
    // PNG bytes as the form's picture.
    void Upload(const std::string& png);

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    unsigned pick_ = 0; // counts Picked calls
};
