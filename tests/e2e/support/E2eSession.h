#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// End-to-end pieces: the real local server and the real client binary, talking over loopback.
namespace e2e {

using Json = nlohmann::ordered_json;

// A child process with pipes to its standard input and output.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& o) noexcept
        : pid_(o.pid_), in_(o.in_), out_(o.out_), exited_(o.exited_), status_(o.status_),
          buffer_(std::move(o.buffer_)) {
        o.pid_ = -1;
        o.in_ = o.out_ = -1;
    }

    // Starts argv[0] (searched on PATH) in `dir`; stderr goes to `stderr_file` (or is inherited when empty).
    bool start(const std::vector<std::string>& argv, const std::string& dir = {}, const std::string& stderr_file = {});
    // One line of standard output, without its newline; nullopt on timeout or end of output.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    bool write_line(const std::string& line);
    void close_stdin();
    // SIGTERM, then SIGKILL if it does not end within `grace`; returns the exit status (or -signal).
    int stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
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
};

// The local game server on an ephemeral (or given) loopback port.
class DevServer {
public:
    explicit DevServer(int seed = 1, int port = 0, std::vector<std::string> extra = {});
    ~DevServer();
    bool ok() const { return !base_.empty(); }
    // "http://127.0.0.1:PORT/"
    const std::string& base() const { return base_; }
    int port() const { return port_; }
    void stop();
    // Lines the server wrote after its first one (deal lines), so far.
    std::vector<std::string> lines() const;

private:
    void drain();
    Process proc_;
    std::string base_;
    int port_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    bool stopping_ = false;
};

struct Reply {
    bool ok = false;
    std::string status;            // "ok" or "error ..."
    std::vector<std::string> data; // the lines before the status
};

// The client binary, headless, driven through its automation script on standard input.
class Client {
public:
    // A fresh profile folder unless `profile` names one.
    explicit Client(const std::string& server_base, std::string profile = {}, std::vector<std::string> extra = {});
    // A client with a window, started under `launcher` (for example xvfb-run and its options) instead of headless.
    static Client windowed(const std::string& server_base, std::string profile, std::vector<std::string> launcher);
    Client(Client&&) = default;
    ~Client();
    // Sends one script command and reads up to its status line.
    Reply cmd(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    Json state();
    std::vector<Json> dump(const std::string& path = {});
    // One object's dump line, or null when there is none.
    Json object(const std::string& path);
    // Polls `state` until pred holds, or fails after `seconds`.
    bool wait_state(const std::function<bool(const Json&)>& pred, double seconds);
    // Polls an object's dump line until pred holds.
    bool wait_object(const std::string& path, const std::function<bool(const Json&)>& pred, double seconds);
    int quit();
    const std::string& profile() const { return profile_; }
    const std::string& log_path() const { return log_; }
    // The diagnostic log so far.
    std::string log() const;
    // How many log lines contain `text`.
    int count_log(const std::string& text) const;

private:
    Client() = default;
    void launch(const std::string& server_base, std::vector<std::string> prefix, bool headless,
                std::vector<std::string> extra);
    Process proc_;
    std::string profile_;
    std::string log_;
    bool own_profile_ = false;
};

// A fresh temporary folder.
std::string temp_dir(const std::string& tag);
// POSTs a JSON body to a loopback URL; returns the HTTP status (0 when it could not connect).
int http_post(const std::string& url, const std::string& body, std::string* response = nullptr);
std::string source_dir();

// Whether the object at path exists and is shown.
inline bool shown(Client& c, const std::string& path) {
    Json o = c.object(path);
    return !o.is_null() && o.value("shown", false);
}

} // namespace e2e
