#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"

// A Node peer of this folder, started by a test on loopback. Its standard output is collected line by line; its
// standard input takes commands. The first line it prints is "listening PORT".
class PeerProcess {
public:
    // Throws when node or the script cannot start, or when it does not say where it listens.
    PeerProcess(const std::string& script, const std::vector<std::string>& args = {});
    ~PeerProcess(); // kills the peer
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    int port() const { return port_; }
    void send(const std::string& command);
    // The next line, after the one the previous wait found, that starts with prefix.
    std::optional<std::string> wait_for(const std::string& prefix,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // How many lines so far start with prefix.
    int count(const std::string& prefix) const;
    std::vector<std::string> lines() const;

    void kill();   // SIGKILL: the kernel ends its connections, as when a server dies
    void pause();  // SIGSTOP: its connections stay open and silent, as after a silent drop
    void resume(); // SIGCONT

private:
    void read_output();

    ChildProcess process_;
    int port_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::size_t cursor_ = 0;
};
