#include "support/peers/PeerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

PeerProcess::PeerProcess(const std::string& script, const std::vector<std::string>& args) {
    // A peer that dies must not take the test with it through a write on its pipe.
    std::signal(SIGPIPE, SIG_IGN);
    std::string path = (std::filesystem::path(__FILE__).parent_path() / script).string();
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> argv_text = {"node", path};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    in_fd_ = in[1];
    out_fd_ = out[0];
    if (rc != 0) {
        ::close(in_fd_);
        ::close(out_fd_);
        throw std::runtime_error("cannot start node: " + std::string(std::strerror(rc)));
    }
    reader_ = std::thread([this] { read_output(); });
    auto line = wait_for("listening ", std::chrono::seconds(15));
    if (!line) {
        kill();
        reader_.join();
        ::close(in_fd_);
        ::close(out_fd_);
        throw std::runtime_error("peer " + script + " did not start (is its npm package installed?)");
    }
    port_ = std::stoi(line->substr(10));
}

PeerProcess::~PeerProcess() {
    kill();
    if (reader_.joinable())
        reader_.join();
    ::close(in_fd_);
    ::close(out_fd_);
}

void PeerProcess::send(const std::string& command) {
    std::string line = command + "\n";
    if (::write(in_fd_, line.data(), line.size()) < 0)
        throw std::runtime_error("peer gone");
}

std::optional<std::string> PeerProcess::wait_for(const std::string& prefix, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (std::size_t i = cursor_; i < lines_.size(); ++i) {
            if (lines_[i].rfind(prefix, 0) == 0) {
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
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::kill(pid_, SIGCONT);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void PeerProcess::pause() {
    if (pid_ > 0)
        ::kill(pid_, SIGSTOP);
}

void PeerProcess::resume() {
    if (pid_ > 0)
        ::kill(pid_, SIGCONT);
}

void PeerProcess::read_output() {
    std::string partial;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(out_fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        partial.append(buf, static_cast<std::size_t>(n));
        std::size_t nl;
        bool any = false;
        std::lock_guard lock(mutex_);
        while ((nl = partial.find('\n')) != std::string::npos) {
            lines_.push_back(partial.substr(0, nl));
            partial.erase(0, nl + 1);
            any = true;
        }
        if (any)
            changed_.notify_all();
    }
}
