/*
 * Keeps named strings in a map and mirrors the map to one JSON file. The file is read once, at
 * construction; after that, lookups are answered from the map, and a change to it rewrites the
 * whole file. A file that fails a check on loading leaves the map empty.
 */
#include "platform/desktop/CredentialFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Json.h"
#include "platform/JsonScan.h"
#include "platform/Log.h"
#include "platform/desktop/AtomicFile.h"

namespace eng {

namespace {
void log(const std::string& line) {
    Log::write("credentials: " + line);
}
} // namespace

CredentialFile::CredentialFile(std::string path) : path_(std::move(path)) {
    if (!path_.empty())
        load();
}

void CredentialFile::load() {
    // A symlink as the last part of the path is refused, and O_NONBLOCK keeps a FIFO from hanging
    // the open. The checks below use this descriptor, so they hold for the very file that is read.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            log("cannot read " + path_ + ": " + std::strerror(errno));
        return;
    }
    struct stat st {};
    std::string text;
    bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxBytes;
    if (usable && st.st_uid != ::geteuid()) {
        log(path_ + " belongs to another user; not used");
        usable = false;
    }
    if (usable && (st.st_mode & 077) != 0) {
        log(path_ + " could be read by others; narrowed to the user");
        usable = ::fchmod(fd, 0600) == 0;
    }
    char buf[4096];
    for (ssize_t n; usable && (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            // An interrupted read is tried again; another error makes the file unusable.
            usable = errno == EINTR;
            continue;
        }
        text.append(buf, static_cast<size_t>(n));
        // Checked while reading too, since the file may have grown after fstat.
        usable = text.size() <= static_cast<size_t>(kMaxBytes);
    }
    ::close(fd);
    auto tree = usable ? JsonScan::tree(text) : std::nullopt;
    if (!tree || !tree->is_object()) {
        // Nothing here is worth more than signing in again: the next save writes a good file.
        log(path_ + " cannot be used; starting without kept credentials");
        return;
    }
    for (auto& [name, value] : tree->items())
        if (value.is_string())
            values_[name] = value.get<std::string>();
}

std::string CredentialFile::get(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}

bool CredentialFile::put(const std::string& name, const std::string& value) {
    // The map changes first, so get() returns the new value even when the save fails and this
    // returns false.
    values_[name] = value;
    return save();
}

void CredentialFile::forget(const std::string& name) {
    if (values_.erase(name))
        save();
}

bool CredentialFile::save() {
    if (path_.empty())
        return true;
    Json doc = Json::object();
    for (auto& [name, value] : values_)
        doc[name] = value;
    std::string error;
    if (!write_file_atomically(path_, json_text(doc) + "\n", error)) {
        log(error);
        return false;
    }
    return true;
}

} // namespace eng
