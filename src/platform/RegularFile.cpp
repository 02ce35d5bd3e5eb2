#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {
// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string too_large(long max_bytes) {
    return "larger than " + std::to_string(max_bytes) + " bytes";
}
} // namespace

std::optional<std::string> RegularFile::read(const std::string& path, long max_bytes, std::string& error) {
    error.clear();
    // O_NONBLOCK: opening a FIFO without a writer returns at once, so that the check below can refuse it.
    Descriptor f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return std::nullopt;
    }
    if (st.st_size > max_bytes) {
        error = too_large(max_bytes);
        return std::nullopt;
    }
    // The size is only a hint (a file can grow while read, /proc files say 0): the read itself stops past the limit.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (static_cast<long>(have) > max_bytes) {
                error = too_large(max_bytes);
                return std::nullopt;
            }
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, static_cast<std::size_t>(max_bytes) + 1));
        }
        const ssize_t n = ::read(f.fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    if (static_cast<long>(have) > max_bytes) {
        error = too_large(max_bytes);
        return std::nullopt;
    }
    bytes.resize(have);
    return bytes;
}

} // namespace eng
