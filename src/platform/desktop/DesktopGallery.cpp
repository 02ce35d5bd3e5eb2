/*
 * Lets the user choose a picture through an external file chooser or by dropping a file, one pick
 * at a time. A pick starts the chooser with its output on a pipe, and a reader thread collects the
 * path and posts it to the main queue. Picks are numbered, and a posted answer counts only if its
 * number is still current and the pick is pending. Loading a picture is separate and goes to the
 * worker.
 */
#include "platform/desktop/DesktopGallery.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Toast.h"

extern char** environ;

namespace eng {

namespace {
bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t at = 0;
    // With "/usr/bin:/bin" the second pass starts at 9 and finds no further colon, which ends the
    // search. Empty entries are skipped, so the current directory is not searched for them.
    while (at <= dirs.size()) {
        const size_t end = dirs.find(':', at);
        const std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

bool has_display() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The chooser's command line: zenity where present, else kdialog; empty when neither can be used.
std::vector<std::string> chooser_argv(const std::string& title) {
    if (!has_display())
        return {};
    if (on_path("zenity"))
        return {"zenity", "--file-selection", "--title=" + title, "--file-filter=Images | *.png *.jpg *.jpeg"};
    if (on_path("kdialog"))
        return {"kdialog", "--title", title, "--getopenfilename", ".", "image/png image/jpeg"};
    return {};
}
} // namespace

DesktopGallery::DesktopGallery(MainQueue& queue) : queue_(queue), worker_(queue) {}

DesktopGallery::~DesktopGallery() {
    close();
}

// Clearing the flag first makes answers already queued do nothing. The pending callback is
// discarded without being called.
void DesktopGallery::close() {
    *alive_ = false;
    stop_chooser();
    worker_.stop();
    pending_ = nullptr;
}

// The signal comes before the join: the reader waits for the chooser's output to end, so joining
// alone would last until the user closed the chooser.
void DesktopGallery::stop_chooser() {
    if (chooser_ > 0)
        ::kill(chooser_, SIGTERM);
    if (reader_.joinable())
        reader_.join();
    chooser_ = -1;
}

void DesktopGallery::pick_image(const std::string& title, const std::string& mime, Picked done) {
    // A pick made while another is pending is ignored, and its callback is not called.
    if (pending_)
        return;
    pending_ = std::move(done);
    const unsigned pick = ++pick_;
    const auto argv = chooser_argv(title);
    if (argv.empty()) {
        no_chooser("no file chooser on this desktop (" + mime + ")");
        return;
    }
    int out[2];
    // Close-on-exec keeps both pipe ends out of other programs started meanwhile; a stray copy of
    // the write end would keep the reader from seeing the end. The copy that dup2 makes as
    // descriptor 1 is inherited.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        no_chooser("no pipe for the file chooser");
        return;
    }
    std::vector<char*> args;
    // These pointers lead into argv's strings, so argv must stay unchanged until the spawn is
    // done.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        no_chooser(argv[0] + " could not be started");
        return;
    }
    Log::write("gallery: file chooser " + argv[0] + " opened");
    // The previous reader must be joined before reader_ is assigned, since assigning over a
    // joinable std::thread terminates the process.
    stop_chooser();
    chooser_ = pid;
    auto alive = alive_;
    reader_ = std::thread([this, fd = out[0], pid, pick, alive] {
        std::string text;
        char buf[512];
        ssize_t n;
        // Reads to the end before waiting for the exit, so a chooser blocked on a full pipe cannot
        // hang both sides. The size limit bounds the text.
        while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 8192)
            text.append(buf, static_cast<size_t>(n));
        ::close(fd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The chooser ends its path with a newline, which is not part of the file name.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        std::optional<std::string> path;
        // A failing exit status, a death by signal or empty output leaves the path unset, which
        // reports the pick as having no picture.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !text.empty())
            path = text;
        queue_.post([this, alive, pick, path] {
            if (*alive && pick == pick_ && pending_)
                answer(path);
        });
    });
}

// Said on screen, not only in the log: without a chooser a drop is the one way to a picture. The pick ends at
// once, so that the next press says it again and a drop goes to the screen that offers the change.
void DesktopGallery::no_chooser(const std::string& why) {
    Log::write("gallery: " + why + "; a picture can be dropped on the window");
    Toast::show(kDropHint, Toast::kLong);
    const unsigned pick = pick_;
    queue_.post([this, alive = alive_, pick] {
        if (*alive && pick == pick_ && pending_)
            answer(std::nullopt);
    });
}

void DesktopGallery::load_image(const std::string& path, int max_side, Loaded done) {
    worker_.load_png(path, max_side, std::move(done));
}

void DesktopGallery::answer(std::optional<std::string> path) {
    // The pick is cleared before the callback runs, so the callback may start another. The
    // explicit null is needed because a moved-from callable need not test as empty.
    auto done = std::move(pending_);
    pending_ = nullptr;
    done(std::move(path));
}

// A drop during a pick answers it. Raising the number makes the chooser's own late answer stale: a
// chooser started as pick 3 finds 4 and is ignored. Otherwise the file goes to on_drop, if set.
void DesktopGallery::drop(const std::string& path) {
    if (pending_) {
        // The drop is the pick: the chooser is no longer needed.
        ++pick_;
        if (chooser_ > 0)
            ::kill(chooser_, SIGTERM);
        answer(path);
        return;
    }
    if (on_drop)
        on_drop(path);
    else
        Log::write("gallery: a dropped file was not taken here");
}

} // namespace eng
