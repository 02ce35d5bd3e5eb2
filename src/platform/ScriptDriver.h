#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/Json.h"

namespace eng {

class World;
class Object;
class Backend;

// The automation driver: one command a line from a file or standard input, answered on standard output with its
// data lines and then exactly one status line, "ok" or "error REASON".
class ScriptDriver {
public:
    using Output = std::function<void(const std::string& line)>;

    ScriptDriver(World& world, Backend& backend, Output out);
    ~ScriptDriver();

    // Reads commands from a file, or standard input for "-", on a reader thread.
    bool open(const std::string& source);
    // Feeds a command directly (tests).
    void feed(const std::string& line);
    // Runs commands until one has to wait for later frames. Call once a frame, after the frame.
    void tick();
    bool quit_requested() const { return quit_; }

    // The object a PATH names: a path from the scene root or a persistent object, or a bare unique name.
    static Object* resolve(World& world, const std::string& path, std::string& reason);
    // One dump line.
    static Json describe(const Object& object);

private:
    struct Pending {
        int line_no;
        std::string command;
        std::string arg;
        std::string extra;
        double deadline;
    };
    bool next_line(std::string& line, int& line_no);
    // Starts a command; true when it is finished.
    bool begin(const std::string& line, int line_no);
    // Checks a waiting command; true when it is finished.
    bool poll();
    void status_ok();
    void status_error(int line_no, const std::string& reason);
    void dump(const std::string& path, int line_no);

    World& world_;
    Backend& backend_;
    Output out_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::deque<std::pair<int, std::string>> lines_;
    int fed_ = 0;
    bool eof_ = false;
    std::optional<Pending> pending_;
    bool quit_ = false;
};

} // namespace eng
