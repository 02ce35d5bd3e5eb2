#include "platform/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {
std::mutex g_mutex;
FILE* g_file = nullptr;
std::atomic<bool> g_quiet{false};
std::atomic<long> g_lines{0};
} // namespace

void Log::write(std::string_view line) {
    ++g_lines;
    if (g_quiet)
        return;
    std::lock_guard lock(g_mutex);
    FILE* out = g_file ? g_file : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

bool Log::open_file(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f)
        return false;
    std::lock_guard lock(g_mutex);
    if (g_file)
        std::fclose(g_file);
    g_file = f;
    return true;
}

void Log::set_quiet(bool quiet) { g_quiet = quiet; }

long Log::lines_written() { return g_lines; }

} // namespace eng
