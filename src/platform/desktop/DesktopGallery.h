#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <sys/types.h>

#include "platform/Gallery.h"
#include "platform/desktop/PictureWorker.h"

namespace eng {

class MainQueue;

// The gallery picker on the desktop: the desktop's own file chooser (zenity, else kdialog, started without a
// shell), and a file dropped on the window. Without a display or a chooser, a pick says on screen to drop a file.
class DesktopGallery : public Gallery {
public:
    static constexpr const char* kDropHint = "Drop a PNG or JPEG file on the window";

    explicit DesktopGallery(MainQueue& queue);
    ~DesktopGallery() override;
    DesktopGallery(const DesktopGallery&) = delete;
    DesktopGallery& operator=(const DesktopGallery&) = delete;

    bool is_busy() const override { return static_cast<bool>(pending_); }
    void pick_image(const std::string& title, const std::string& mime, Picked done) override;
    void drop(const std::string& path) override;
    void load_image(const std::string& path, int max_side, Loaded done) override;

    // Ends a chooser in progress; before the main queue goes.
    void close();

private:
    void answer(std::optional<std::string> path);
    void stop_chooser();
    void no_chooser(const std::string& why);

    MainQueue& queue_;
    Picked pending_;
    pid_t chooser_ = -1;
    std::thread reader_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    unsigned pick_ = 0; // which pick a chooser's answer belongs to
    PictureWorker worker_;
};

} // namespace eng
