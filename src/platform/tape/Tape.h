#pragma once
#include <string>
#include <vector>

#include "platform/Json.h"

namespace eng {

// A recording read back: its header and its entries in order. An entry keeps the line it came from.
struct TapeEntry {
    enum class Kind { In, Out, Http, Act, State };
    int line = 0;
    double t = 0;
    Kind kind = Kind::In;
    std::string name;      // the event ("in", "out") or the method ("http")
    std::string data_text; // "in": the event's data as it was received
    Json tree;             // the whole entry
};

struct Tape {
    Json header;
    std::vector<TapeEntry> entries;

    // The largest recording read back.
    static constexpr unsigned long long kMaxBytes = 256ull << 20;

    // Reads a recording. False, with `problems` saying why, when the file or its header cannot be used; a line that
    // cannot be read is named in `problems` with its number and skipped.
    static bool read(const std::string& path, Tape& tape, std::vector<std::string>& problems);
};

} // namespace eng
