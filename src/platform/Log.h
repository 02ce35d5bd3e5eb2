#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

// The diagnostic log: one sink, stderr by default or a file. Never give it a secret.
class Log {
public:
    // Lines are written out at the end of every frame (flush), or sooner when many are waiting.
    static void write(std::string_view line);
    // One line from pieces, without building it first (the receive path logs every message).
    static void write(std::initializer_list<std::string_view> pieces);
    static void flush();
    // Opens FILE for appending; returns false (and keeps stderr) when it cannot.
    static bool open_file(const std::string& path);
    // Tests silence the sink; lines are still counted.
    static void set_quiet(bool quiet);
    static long lines_written();
};

} // namespace eng
