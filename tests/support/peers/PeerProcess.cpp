/*
 * Runs a script under node and turns its output into a list that tests can wait on. A reader
 * thread appends to lines_ under mutex_ and signals changed_; wait_for(), count() and lines() take
 * the same lock. The constructor returns only once the peer has announced its port.
 */
#include "support/peers/PeerProcess.h"

#include <csignal>
#include <filesystem>
#include <stdexcept>

PeerProcess::PeerProcess(const std::string& script, const std::vector<std::string>& args) {
    // A peer that dies must not take the test with it through a write on its pipe.
    std::signal(SIGPIPE, SIG_IGN);
    std::string path = (std::filesystem::path(__FILE__).parent_path() / script).string();
    std::vector<std::string> argv = {"node", path};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!process_.start(argv))
        throw std::runtime_error(process_.error());
    reader_ = std::thread([this] { read_output(); });
    auto line = wait_for("listening ", std::chrono::seconds(15));
    if (!line) {
        kill();
        // The destructor does not run when a constructor throws, and destroying a thread that is
        // still joinable would end the test program.
        reader_.join();
        throw std::runtime_error("peer " + script + " did not start (is its npm package installed?)");
    }
    // The prefix "listening " is 10 characters long, so "listening 8001" gives 8001.
    port_ = std::stoi(line->substr(10));
}

PeerProcess::~PeerProcess() {
    kill();
    if (reader_.joinable())
        reader_.join();
}

void PeerProcess::send(const std::string& command) {
    if (!process_.write_line(command))
        throw std::runtime_error("peer gone");
}

std::optional<std::string> PeerProcess::wait_for(const std::string& prefix, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (std::size_t i = cursor_; i < lines_.size(); ++i) {
            if (lines_[i].rfind(prefix, 0) == 0) {
                // Lines passed over are not searched again: with a, b, c, finding b moves the
                // cursor to 2, and a later wait for a misses it. A timeout leaves the cursor
                // alone.
                cursor_ = i + 1;
                return lines_[i];
            }
        }
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout)
            return std::nullopt;
    }
}

int PeerProcess::count(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : lines_)
        n += l.rfind(prefix, 0) == 0;
    return n;
}

std::vector<std::string> PeerProcess::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void PeerProcess::kill() {
    process_.kill();
}

void PeerProcess::pause() {
    process_.signal(SIGSTOP);
}

void PeerProcess::resume() {
    process_.signal(SIGCONT);
}

// Until the output ends: the peer exited or was killed.
void PeerProcess::read_output() {
    while (process_.output_open()) {
        // No line means either a quiet 100 ms or the end of output; the loop condition tells them
        // apart.
        auto line = process_.read_line(std::chrono::milliseconds(100));
        if (!line)
            continue;
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(*line));
        changed_.notify_all();
    }
}
