/*
 * Loads a recording in two steps: the whole file is read under a size limit, then split into lines
 * of one JSON object each. The first line must be a header of the right kind and version, or the
 * read fails. Each later line that is not empty goes through entry_of, which finds its kind and
 * checks the members that kind needs; a line it refuses is reported and skipped.
 */
#include "platform/tape/Tape.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/JsonScan.h"
#include "platform/tape/TapeWriter.h"

namespace eng {
namespace {
// The first member found decides the kind, in the order in, out, http, input, state, so an entry
// with both "in" and "state" is an event. On false the entry may be partly filled and has to be
// dropped.
bool entry_of(const std::string& text, TapeEntry& e, std::string& why) {
    auto tree = JsonScan::tree(text);
    if (!tree || !tree->is_object()) {
        why = "not a JSON object";
        return false;
    }
    const auto t = tree->find("t");
    if (t == tree->end() || !t->is_number()) {
        why = "no time";
        return false;
    }
    e.t = t->get<double>();
    auto text_of = [&](const char* member) -> const std::string* {
        const auto it = tree->find(member);
        return it != tree->end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    if (const auto* in = text_of("in")) {
        e.kind = TapeEntry::Kind::In;
        e.name = *in;
        // Cut from the line's own text instead of printed from the tree, so number formats and
        // member order stay as recorded. An event without data gets the text null, which is still
        // JSON for the handler.
        const auto data = JsonScan::member(text, "data");
        e.data_text = data ? std::string(*data) : "null";
    } else if (const auto* out = text_of("out")) {
        e.kind = TapeEntry::Kind::Out;
        e.name = *out;
        if (!tree->contains("data")) {
            why = "an outbound entry without data";
            return false;
        }
    } else if (const auto* method = text_of("http")) {
        e.kind = TapeEntry::Kind::Http;
        e.name = *method;
        if (!text_of("url")) {
            why = "an answer without its address";
            return false;
        }
    } else if (text_of("input")) {
        e.kind = TapeEntry::Kind::Act;
    } else if (tree->contains("state")) {
        e.kind = TapeEntry::Kind::State;
    } else {
        why = "an entry of no known kind";
        return false;
    }
    // Moved only at the end: text_of and the pointers it returned look into this tree.
    e.tree = std::move(*tree);
    return true;
}
} // namespace

bool Tape::read(const std::string& path, Tape& tape, std::vector<std::string>& problems) {
    // Only a regular file of bounded size: a FIFO would block the open for good, a device never ends.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problems.push_back("cannot read " + path + ": " + std::strerror(errno));
        return false;
    }
    struct stat st {};
    std::string all;
    std::string why;
    // Asked of the open descriptor, not of the path, so the answer is about the very file that is
    // read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = path + " is not a regular file";
    else if (static_cast<unsigned long long>(st.st_size) > kMaxBytes)
        why = path + " is larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
    else
        all.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    // A reason found above skips the loop but still reaches the close. The limit is checked again
    // on each block, because the file may have grown since fstat gave its size.
    while (why.empty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            // A signal interrupted the call before any data came, so nothing is lost by reading
            // again.
            if (errno == EINTR)
                continue;
            why = "cannot read " + path + ": " + std::strerror(errno);
        } else if (all.size() + static_cast<size_t>(n) > kMaxBytes) {
            // The shift turns bytes into MiB: 268435456 >> 20 is 256.
            why = path + " is larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
        } else {
            all.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    if (!why.empty()) {
        problems.push_back(why);
        return false;
    }
    std::istringstream in(std::move(all));
    std::string text;
    int line_no = 0;
    while (std::getline(in, text)) {
        // Empty lines are counted too, so that reported numbers match the lines of the file.
        ++line_no;
        if (line_no == 1) {
            auto header = JsonScan::tree(text);
            if (!header || !header->is_object() || header->value("tape", std::string()) != "kalvo-tenri") {
                problems.push_back("line 1: not a recording of this game");
                return false;
            }
            const auto version = header->find("version");
            // Only the version TapeWriter writes is accepted; an older or a newer one is refused
            // alike.
            if (version == header->end() || !version->is_number_integer() ||
                version->get<long long>() != TapeWriter::kVersion) {
                problems.push_back("line 1: a recording of another version than " +
                                   std::to_string(TapeWriter::kVersion));
                return false;
            }
            tape.header = std::move(*header);
            continue;
        }
        if (text.empty())
            continue;
        TapeEntry e;
        e.line = line_no;
        std::string why;
        if (!entry_of(text, e, why)) {
            problems.push_back("line " + std::to_string(line_no) + ": " + why + "; skipped");
            continue;
        }
        tape.entries.push_back(std::move(e));
    }
    // Not a single line was read. A file with just a header passes and gives a tape without
    // entries.
    if (line_no == 0) {
        problems.push_back(path + " is empty");
        return false;
    }
    return true;
}

} // namespace eng
