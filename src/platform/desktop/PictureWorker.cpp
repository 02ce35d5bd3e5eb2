#include "platform/desktop/PictureWorker.h"

#include "platform/MainQueue.h"
#include "platform/ThreadName.h"
#include "platform/desktop/PictureFile.h"

namespace eng {

PictureWorker::PictureWorker(MainQueue& queue) : queue_(queue) {}

PictureWorker::~PictureWorker() {
    stop();
}

void PictureWorker::load_png(const std::string& path, int max_side, Gallery::Loaded done) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A build without threads (the browser's) makes the picture in the frame, still later than the call.
    queue_.post([alive = alive_, path, max_side, done = std::move(done)] {
        if (*alive)
            done(PictureFile::load_png(path, max_side));
    });
    return;
#endif
    jobs_.push_back({path, max_side, std::move(done)});
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void PictureWorker::stop() {
    *alive_ = false;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void PictureWorker::run() {
    name_this_thread("kt-picture");
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        auto image = std::make_shared<PickedImage>(PictureFile::load_png(job.path, job.max_side));
        queue_.post([alive = alive_, image, done = std::move(job.done)] {
            if (*alive)
                done(*image);
        });
    }
}

} // namespace eng
