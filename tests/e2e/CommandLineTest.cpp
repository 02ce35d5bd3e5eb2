/*
 * Starts the client binary as a child process and judges it from outside, by exit status, printed
 * lines and error log. run() does the whole round: it feeds the script through standard input,
 * closes it, collects the output and waits for the end. The tests differ in options and script,
 * and none of them needs a server.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {
struct Outcome {
    // The exit status, or whatever stop() returns if the client has not ended within ten seconds.
    int status;
    std::vector<std::string> out;
    std::string err;
};
Outcome run(std::vector<std::string> args, const std::string& input) {
    ChildProcess p;
    args.insert(args.begin(), KT_CLIENT_BINARY);
    const std::string dir = temp_dir("cli");
    p.start(args, {}, dir + "/stderr.log");
    // Sends the script line by line and skips blank ones. "dump\nquit\n" gives two writes, then an
    // empty read that reaches the end; an empty input writes nothing.
    for (std::istringstream in(input); !in.eof();) {
        std::string line;
        std::getline(in, line);
        if (!line.empty())
            p.write_line(line);
    }
    // Lets a client that reads its script from standard input see where the script ends.
    p.close_stdin();
    Outcome r{};
    // Output is read before waiting for the exit, since a child whose output pipe is full would
    // block and never finish. The loop stops at the end of the output or after ten seconds without
    // a line.
    while (auto line = p.read_line(10s))
        r.out.push_back(*line);
    auto st = p.wait(10s);
    r.status = st ? *st : p.stop();
    std::ifstream err(dir + "/stderr.log");
    r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return r;
}
} // namespace

TEST(CommandLine, DumpPrintsTheLoadingSceneWithTheConnectionObject) {
    const std::string profile = temp_dir("profile");
    // No server is needed to show the start screen; the port is closed.
    Outcome r =
        run({"--headless", "--server", "http://127.0.0.1:9/", "--profile", profile, "--script", "-"}, "dump\nquit\n");
    EXPECT_EQ(r.status, 0);
    ASSERT_GE(r.out.size(), 3u);
    EXPECT_EQ(r.out.back(), "ok");
    bool socket_io = false, chooser = false;
    // The last two lines are the answers to dump and quit, so they are left out. The lines before
    // them must each be one JSON object.
    for (size_t i = 0; i + 2 < r.out.size(); ++i) {
        // With exceptions turned off, a malformed line yields a value that is not an object, and
        // the next check fails with that line printed.
        auto j = Json::parse(r.out[i], nullptr, false);
        ASSERT_TRUE(j.is_object()) << r.out[i];
        ASSERT_TRUE(j.contains("path") && j.contains("name") && j.contains("shown"));
        socket_io |= j["path"] == "SocketIO";
        chooser |= j["path"] == "CheckLoginType/LoginTypePopup";
    }
    EXPECT_TRUE(socket_io);
    EXPECT_TRUE(chooser);
}

TEST(CommandLine, ScriptErrorsNameTheLineAndTheClientGoesOn) {
    const std::string profile = temp_dir("profile");
    Outcome r = run({"--headless", "--server", "http://127.0.0.1:9/", "--profile", profile, "--script", "-"},
                    "bogus\npress LoginTypePopup/Guest\npress Nowhere\nwait 0.1\nquit\n");
    EXPECT_EQ(r.status, 0);
    // Five commands give five answers in order, so out[n] belongs to script line n + 1. The failed
    // commands neither end the script nor change the exit status.
    ASSERT_EQ(r.out.size(), 5u);
    EXPECT_EQ(r.out[0].rfind("error line 1: unknown command", 0), 0u) << r.out[0];
    EXPECT_NE(r.out[1].find("line 2"), std::string::npos);
    EXPECT_NE(r.out[1].find("hidden"), std::string::npos) << "a hidden button cannot be pressed";
    EXPECT_NE(r.out[2].find("line 3"), std::string::npos);
    EXPECT_EQ(r.out[3], "ok");
    EXPECT_EQ(r.out[4], "ok");
}

TEST(CommandLine, BadOptionsAreAUsageErrorAndHelpAndVersionAnswer) {
    EXPECT_EQ(run({"--bogus"}, "").status, 2);
    EXPECT_EQ(run({"--seed", "x"}, "").status, 2);
    EXPECT_EQ(run({"--time-scale"}, "").status, 2);
    // Beyond 0.01 to 100 a timed step never comes, or all come at once.
    for (const char* scale : {"1e-300", "0.009", "100.5", "nan"})
        EXPECT_EQ(run({"--time-scale", scale}, "").status, 2) << scale;
    // The first address has no host, and the second has a port above 65535.
    for (const char* url : {"http://:8001/", "http://127.0.0.1:70000/"}) {
        Outcome bad = run({"--headless", "--server", url}, "");
        EXPECT_EQ(bad.status, 2) << url;
        EXPECT_EQ(bad.err.rfind("kalvo-tenri: --server: ", 0), 0u) << bad.err;
    }
    Outcome help = run({"--help"}, "");
    EXPECT_EQ(help.status, 0);
    ASSERT_FALSE(help.out.empty());
    EXPECT_EQ(help.out[0].rfind("usage: kalvo-tenri", 0), 0u);
    Outcome version = run({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    ASSERT_EQ(version.out.size(), 1u);
    EXPECT_EQ(version.out[0].rfind("kalvo-tenri ", 0), 0u);
}

TEST(CommandLine, AProfileFolderThatCannotBeWrittenIsSaidOnScreenAndInTheLog) {
    const std::string dir = temp_dir("profile");
    // A plain file stands where a folder would be needed, so the profile cannot be created
    // whatever rights the test runs with.
    std::ofstream(dir + "/file") << "x";
    Outcome r =
        run({"--headless", "--server", "http://127.0.0.1:9/", "--profile", dir + "/file/profile", "--script", "-"},
            "until-text Toast/Text profile 5\nquit\n");
    EXPECT_EQ(r.status, 0);
    // Both commands are answered: an unusable profile folder is reported but does not stop the
    // client.
    ASSERT_EQ(r.out.size(), 2u);
    EXPECT_EQ(r.out[0], "ok") << "no toast about the profile folder";
    EXPECT_NE(r.err.find("profile folder " + dir + "/file/profile cannot be written"), std::string::npos) << r.err;
}
