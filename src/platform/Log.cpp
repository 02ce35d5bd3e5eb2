#include "platform/Log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace eng {
namespace {
std::mutex g_mutex;
FILE* g_file = nullptr;
std::string g_pending; // lines not yet written; flushed each frame and when large
std::atomic<bool> g_quiet{false};
std::atomic<long> g_lines{0};
constexpr size_t kFlushAt = 64 * 1024;

void flush_locked() {
    if (g_pending.empty())
        return;
    FILE* out = g_file ? g_file : stderr;
    std::fwrite(g_pending.data(), 1, g_pending.size(), out);
    std::fflush(out);
    // A huge line (a whole long list received) leaves no room of its size behind.
    if (g_pending.capacity() > 4 * kFlushAt)
        std::string().swap(g_pending);
    else
        g_pending.clear();
}
} // namespace

void Log::write(std::string_view line) {
    write({line});
}

void Log::write(std::initializer_list<std::string_view> pieces) {
    ++g_lines;
    if (g_quiet)
        return;
    size_t size = 1;
    for (auto piece : pieces)
        size += piece.size();
    std::lock_guard lock(g_mutex);
    // Room for the whole line first, then the pieces copied in: one growth check a line, not one a piece.
    const size_t at = g_pending.size();
    g_pending.resize(at + size);
    char* out = g_pending.data() + at;
    for (auto piece : pieces) {
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
    *out = '\n';
    // One write a frame instead of one a line: a busy table logs thousands of lines a second.
    if (g_pending.size() >= kFlushAt)
        flush_locked();
}

void Log::flush() {
    std::lock_guard lock(g_mutex);
    flush_locked();
}

bool Log::open_file(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f)
        return false;
    std::lock_guard lock(g_mutex);
    flush_locked();
    if (g_file)
        std::fclose(g_file);
    g_file = f;
    return true;
}

void Log::set_quiet(bool quiet) {
    g_quiet = quiet;
}

long Log::lines_written() {
    return g_lines;
}

} // namespace eng
