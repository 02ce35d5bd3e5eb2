/*
 * Checks two parts of the command line: which --server addresses are accepted, and whether a
 * profile folder can be made and written. parse_server runs the real parser on a fixed argument
 * list and hands back the verdict, the error and the stored address. A refused address is matched
 * by a fragment of its error, so the wording around that fragment may change freely.
 */
#include "app/CommandLine.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct Parsed {
    bool ok;
    std::string error;
    std::string server;
};
Parsed parse_server(const std::string& url) {
    std::string prog = "kalvo-tenri", opt = "--server", value = url;
    // The pointers are mutable, so they point into local strings that outlive the call. The
    // closing null follows the convention of main and is not part of the count of 3.
    char* argv[] = {prog.data(), opt.data(), value.data(), nullptr};
    CommandLine cl;
    Parsed p{};
    p.ok = cl.parse(3, argv, p.error);
    p.server = cl.server;
    return p;
}

TEST(CommandLineServer, AnAddressWithoutAHostOrWithAPortOutOfRangeIsRefused) {
    struct Case {
        const char* url;
        const char* error; // nullptr: accepted
    } cases[] = {
        {"http://127.0.0.1:8001", nullptr},
        {"https://games.example/base/", nullptr},
        {"http://[::1]:65535/", nullptr},
        {"http://user@host:1/", nullptr},
        {"http://", "no host"},
        {"http:///path", "no host"},
        {"http://:8001/", "no host"},
        {"http://[]:80/", "no host"},
        {"http://host:0/", "1 to 65535"},
        {"http://host:65536/", "1 to 65535"},
        {"http://host:-1/", "1 to 65535"},
        {"http://host:80x/", "1 to 65535"},
        {"http://host:/", "no port"},
        {"http://[::1/", "unclosed"},
        {"ftp://host/", "http:// or https://"},
    };
    for (const auto& c : cases) {
        Parsed p = parse_server(c.url);
        EXPECT_EQ(p.ok, c.error == nullptr) << c.url << ": " << p.error;
        if (c.error) {
            EXPECT_NE(p.error.find(c.error), std::string::npos) << c.url << ": " << p.error;
        }
    }
    // An accepted address is stored with a closing slash, added here because the input has none.
    EXPECT_EQ(parse_server("http://127.0.0.1:8001").server, "http://127.0.0.1:8001/");
}

} // namespace

namespace {
TEST(CommandLineProfile, AFolderThatCannotBeMadeOrWrittenIsNamedWithTheReason) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const std::string base = ::testing::TempDir() + "kt-profile-" + std::to_string(::getpid());
    EXPECT_EQ(CommandLine::profile_problem(base + "/new/profile"), "") << "a missing folder is made";
    { std::ofstream(base + "/file") << "x"; }
    EXPECT_NE(CommandLine::profile_problem(base + "/file/profile"), "") << "a file stands where a folder must be";
    std::filesystem::remove_all(base);
}
} // namespace
