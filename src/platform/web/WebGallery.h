#pragma once
#include <map>
#include <string>

#include "platform/Gallery.h"
#include "platform/desktop/PictureWorker.h"

namespace eng {

class MainQueue;

// The gallery picker in a browser page: the page's file input (PNG or JPEG) for a pick, and a file dropped on the
// canvas, which answers an open pick as on the desktop. The chosen file is copied into the page's memory and goes
// the desktop's way from there (PictureFile: size and type checked, scaled, encoded). One per page.
class WebGallery : public Gallery {
public:
    explicit WebGallery(MainQueue& queue);
    ~WebGallery() override;
    WebGallery(const WebGallery&) = delete;
    WebGallery& operator=(const WebGallery&) = delete;

    // The page tells no cancel in every browser: a pick never holds the button, a new one takes the place.
    bool is_busy() const override { return false; }
    void pick_image(const std::string& title, const std::string& mime, Picked done) override;
    void drop(const std::string& path) override;
    void load_image(const std::string& path, int max_side, Loaded done) override;

    // The page's file: `path` in the page's memory, or empty with why it was not read; `picked` for the input's
    // answer, else a drop.
    void file_from_page(bool picked, const std::string& path, const std::string& refused);

private:
    MainQueue& queue_;
    Picked pending_;
    std::map<std::string, std::string> refused_; // a file the page did not read -> why
    unsigned refused_count_ = 0;
    PictureWorker worker_;
};

} // namespace eng
