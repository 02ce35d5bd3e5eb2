#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// A child process with pipes to its standard input and output, for tests that run a real server or client.
// Reading and writing may happen on two threads; everything else on one.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess(); // stops a running child
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& o) noexcept
        : pid_(o.pid_), in_(o.in_), out_(o.out_), exited_(o.exited_), status_(o.status_), buffer_(std::move(o.buffer_)),
          error_(std::move(o.error_)) {
        o.pid_ = -1;
        o.in_ = o.out_ = -1;
    }

    // Starts argv[0] (searched on PATH) in `dir`; stderr goes to `stderr_file` (or is inherited when empty).
    bool start(const std::vector<std::string>& argv, const std::string& dir = {}, const std::string& stderr_file = {});
    // Why start failed.
    const std::string& error() const { return error_; }
    // One line of standard output, without its newline; nullopt on timeout or end of output.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    // False once the output has ended.
    bool output_open() const { return out_ >= 0; }
    bool write_line(const std::string& line);
    void close_stdin();
    // SIGTERM, then SIGKILL if it does not end within `grace`; returns the exit status (or -signal).
    int stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
    // SIGKILL at once, even while stopped: the kernel ends its connections, as when a server dies.
    void kill();
    // Sends a signal to a running child.
    void signal(int number);
    // Waits for the process to end by itself.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && !exited_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string buffer_;
    std::string error_;
};
