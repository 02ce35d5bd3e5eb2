/*
 * Spawns a program with its standard input and output on pipes, exchanges lines with it and
 * collects its exit status. start() sets the pid and both descriptors; read_line() and
 * write_line() then use the pipes, while wait(), stop() and kill() reap the process. After
 * reaping, exited_ and status_ keep the result, and later calls neither signal nor wait on that
 * pid, which the system may have given to another process.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::~ChildProcess() {
    if (running())
        stop(std::chrono::milliseconds(1000));
    if (in_ >= 0)
        ::close(in_);
    if (out_ >= 0)
        ::close(out_);
}

bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& dir, const std::string& stderr_file) {
    int to_child[2], from_child[2];
    // Close-on-exec keeps these ends out of the program started; only the copies made by dup2
    // below, as 0 and 1, survive the exec.
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&fa, from_child[1], 1);
    if (!stderr_file.empty())
        posix_spawn_file_actions_addopen(&fa, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    // The pointers borrow from argv, which must hold at least the program name; the list ends with
    // a null pointer.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ);
    // The child's ends are closed here as well: while the parent held the write end, reading would
    // never see the end of output.
    posix_spawn_file_actions_destroy(&fa);
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    if (rc != 0) {
        // A failed spawn leaves the pid unspecified, so it is reset to keep running() false.
        pid_ = -1;
        error_ = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // One read may bring several lines: after "a\nb\nc" this call returns "a", the next
        // returns "b" without polling, and "c" waits for its newline or the end of output.
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0)
            return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        // A timeout or an interrupted poll goes round again, and the deadline check above decides.
        if (r <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0) {
            ::close(out_);
            out_ = -1;
            // A last line without a newline is still handed out, once; the next call finds out_ at
            // -1 and returns nullopt.
            if (!buffer_.empty()) {
                std::string rest = std::move(buffer_);
                buffer_.clear();
                return rest;
            }
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

bool ChildProcess::write_line(const std::string& line) {
    if (in_ < 0)
        return false;
    std::string data = line + "\n";
    size_t off = 0;
    // A pipe may accept only part of a long line, so the rest is sent from off.
    while (off < data.size()) {
        const ssize_t n = ::write(in_, data.data() + off, data.size() - off);
        if (n <= 0)
            return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

void ChildProcess::close_stdin() {
    if (in_ >= 0)
        ::close(in_);
    in_ = -1;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0)
        return std::nullopt;
    if (exited_)
        return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int st = 0;
        // waitpid has no timeout, hence the non-blocking check every 10 ms; a zero timeout still
        // checks once.
        const pid_t r = ::waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            // An exit with code 3 gives 3, and death by SIGKILL gives -9.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ChildProcess::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0)
        return -1;
    if (!exited_) {
        ::kill(pid_, SIGTERM);
        if (!wait(grace)) {
            ::kill(pid_, SIGKILL);
            wait(std::chrono::milliseconds(5000));
        }
    }
    return status_;
}

void ChildProcess::kill() {
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    ::kill(pid_, SIGCONT);
    int st = 0;
    if (::waitpid(pid_, &st, 0) == pid_) {
        exited_ = true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
    }
}

void ChildProcess::signal(int number) {
    if (running())
        ::kill(pid_, number);
}
