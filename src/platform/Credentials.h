#pragma once
#include <string>

namespace eng {

// Where the client keeps what proves the player elsewhere (the Facebook token, the game server's device secret):
// the desktop's secret store, or a file only the user may read. Never the settings, the log or a recording.
// Main thread.
class Credentials {
public:
    virtual ~Credentials() = default;

    // "" when nothing is kept under `name`.
    virtual std::string get(const std::string& name) const = 0;
    // False (with a log line) when it could not be kept; it is then held for this run only.
    virtual bool put(const std::string& name, const std::string& value) = 0;
    virtual void forget(const std::string& name) = 0;
    // Where the values live, for the log and the README's "how to forget".
    virtual std::string where() const = 0;
};

} // namespace eng
