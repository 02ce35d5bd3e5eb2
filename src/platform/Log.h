#pragma once
#include <string>
#include <string_view>

namespace eng {

// The diagnostic log: one sink, stderr by default or a file. Never give it a secret.
class Log {
public:
    // Lines are written out at the end of every frame (flush), or sooner when many are waiting.
    static void write(std::string_view line);
    static void flush();
    // Opens FILE for appending; returns false (and keeps stderr) when it cannot.
    static bool open_file(const std::string& path);
    // Tests silence the sink; lines are still counted.
    static void set_quiet(bool quiet);
    static long lines_written();
};

} // namespace eng
