#pragma once
#include <optional>
#include <string>

namespace eng {

// Files a person names (a picked or dropped picture, a recording): only a regular file is read, and only up to a
// size. Opening never waits: a FIFO, a device or a socket is refused instead of blocking the caller. Any thread.
class RegularFile {
public:
    // The whole file, or nullopt with why in `error` (missing, not a regular file, larger than `max_bytes`).
    static std::optional<std::string> read(const std::string& path, long max_bytes, std::string& error);
};

} // namespace eng
