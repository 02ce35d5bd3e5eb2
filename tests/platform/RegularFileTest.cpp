#include "platform/RegularFile.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using eng::RegularFile;

namespace {
std::string file_with(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + "/regular_" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}
} // namespace

// What a person can name where a picture or a recording is asked for. The FIFO has no writer: a blocking open
// would never return.
TEST(RegularFile, ReadsOnlyRegularFilesUpToTheLimitAndNeverWaits) {
    const std::string dir = ::testing::TempDir();
    const std::string fifo = dir + "/regular_fifo";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir + "/regular_link_to_fifo";
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    struct Case {
        const char* name;
        std::string path;
        long limit;
        std::string bytes; // expected content
        std::string error; // a part of the reason; empty: read
    } cases[] = {
        {"a file", file_with("ten", "0123456789"), 100, "0123456789", ""},
        {"an empty file", file_with("empty", ""), 100, "", ""},
        {"exactly the limit", file_with("ten", "0123456789"), 10, "0123456789", ""},
        {"a byte over the limit", file_with("ten", "0123456789"), 9, "", "larger than 9 bytes"},
        {"a FIFO", fifo, 100, "", "not a regular file"},
        {"a link to a FIFO", link, 100, "", "not a regular file"},
        {"a device without end", "/dev/zero", 100, "", "not a regular file"},
        {"a folder", dir, 100, "", "not a regular file"},
        {"nothing there", dir + "/regular_missing", 100, "", "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = "stale";
        const auto bytes = RegularFile::read(c.path, c.limit, error);
        if (c.error.empty()) {
            ASSERT_TRUE(bytes) << error;
            EXPECT_EQ(*bytes, c.bytes);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_FALSE(bytes);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    // A file that says it is empty and is not: the read itself stops at the limit.
    std::string error;
    const auto status = RegularFile::read("/proc/self/status", 64, error);
    EXPECT_FALSE(status);
    EXPECT_NE(error.find("larger than 64 bytes"), std::string::npos) << error;
    EXPECT_TRUE(RegularFile::read("/proc/self/status", 1 << 20, error)) << error;
}
