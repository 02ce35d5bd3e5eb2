/*
 * Fills a temporary file, flushes it and renames it over the target; a failure after the open
 * removes it again.
 */
#include "platform/desktop/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
    const std::string tmp = path + ".tmp";
    std::error_code ec;
    // The result in ec is not read: a directory still missing makes the open below fail, which
    // sets the error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // A left-over temporary file of another mode is not reused.
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot write " + tmp + ": " + std::strerror(errno);
        return false;
    }
    size_t off = 0;
    // The umask can strip bits from open's mode; this sets it exactly.
    bool ok = ::fchmod(fd, 0600) == 0;
    while (ok && off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // A write may be partial: 4 of 10 bytes taken leaves 6 for the next round.
        off += static_cast<size_t>(n);
    }
    // Flushed before the rename, so the target's name never points at unwritten data after a
    // crash.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot save " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace eng
