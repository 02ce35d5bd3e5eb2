#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Gallery.h"

namespace eng {

class MainQueue;

// The picture thread: a picked file is read, decoded, scaled and encoded here, one at a time in order, and the
// result is handed to the main thread. Started with the first picture; calls on the main thread. A build without
// threads makes the picture in the frame instead.
class PictureWorker {
public:
    explicit PictureWorker(MainQueue& queue);
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // PictureFile::load_png off the main thread; `done` runs on the main thread unless the worker stopped first.
    void load_png(const std::string& path, int max_side, Gallery::Loaded done);
    // Waits for the picture in hand, drops those not begun; no answer comes after it. Before the main queue goes.
    void stop();

private:
    struct Job {
        std::string path;
        int max_side;
        Gallery::Loaded done;
    };
    void run();

    MainQueue& queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // read and cleared on the main thread only
};

} // namespace eng
