#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

    // One command line being run: its words, its answer, and what it acts on.
    class Call;
    struct Command {
        const char* name;
        const char* usage; // its words after the name, for "usage: NAME USAGE"
        void (*run)(Call& call);
    };
    // Every command the driver knows; a new command is a new row.
    static const std::vector<Command>& commands();

    ScriptDriver(World& world, Backend& backend, Output out);
    // Stops the reader thread and waits for it: it looks up from its input at least every 100 ms.
    ~ScriptDriver();
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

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
    class Lines; // the lines not yet run, shared with the reader thread
    // A command that finishes in a later frame.
    struct Pending {
        double deadline;
        std::function<bool()> met; // ok as soon as it holds; none: wait for the deadline
        bool ok_at_deadline;       // else the deadline answers "error timeout"
    };

    // Starts a command; true when it is finished.
    bool begin(const std::string& line, int line_no);
    // Checks a waiting command; true when it is finished.
    bool poll();
    void status_ok();
    void status_error(int line_no, const std::string& reason);

    World& world_;
    Backend& backend_;
    Output out_;
    std::shared_ptr<Lines> lines_;
    std::thread reader_;
    int fed_ = 0;
    std::optional<Pending> pending_;
    bool quit_ = false;
};

} // namespace eng
