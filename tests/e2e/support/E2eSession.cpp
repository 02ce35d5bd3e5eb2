/*
 * Starts a node server and the game client as child processes and lets a test drive the client one
 * script line at a time. The server's first output line gives its address; after that a background
 * thread moves its output into a buffer shared under a mutex. Client requests pass through one
 * command call that writes a line and reads until a closing status, and the state, dump and wait
 * helpers are built on it. Counts of messages come from the client's log file instead, and the
 * sign-in helpers combine both sources to tell when a step is finished.
 */
#include "e2e/support/E2eSession.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/LogLines.h"

namespace e2e {

namespace fs = std::filesystem;

std::string source_dir() {
    return KT_SOURCE_DIR;
}

std::string temp_dir(const std::string& tag) {
    static int counter = 0;
    fs::path p = fs::temp_directory_path() /
                 ("kt-e2e-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // Process ids get reused, so a directory left by an earlier run may have this name; it is
    // emptied to give the test a fresh start.
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

// An early return leaves base_ empty and the reader thread unstarted; stop() allows for that by
// checking joinable().
DevServer::DevServer(int seed, int port, std::vector<std::string> extra) {
    std::vector<std::string> argv{"node",   "server.js",         "--port", std::to_string(port), "--fast",
                                  "--seed", std::to_string(seed)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const std::string err = temp_dir("server") + "/stderr.log";
    if (!proc_.start(argv, source_dir() + "/devserver", err))
        return;
    // Read here, before the reader thread exists, because drain() would otherwise take the address
    // line for itself.
    auto first = proc_.read_line(std::chrono::seconds(20));
    const std::string prefix = "listening ";
    if (!first || first->rfind(prefix, 0) != 0)
        return;
    base_ = first->substr(prefix.size());
    if (!base_.empty() && base_.back() != '/')
        base_ += '/';
    auto colon = base_.rfind(':');
    port_ = std::atoi(base_.c_str() + colon + 1);
    // Reading on keeps the output pipe from filling up, which would block the server in a write.
    reader_ = std::thread([this] { drain(); });
}

void DevServer::drain() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        // The short timeout bounds how long stop() waits for this thread to notice stopping_.
        auto line = proc_.read_line(std::chrono::milliseconds(100));
        if (!line) {
            // No line can mean a quiet server or an ended one; only the latter ends the thread.
            if (!proc_.running())
                return;
            continue;
        }
        std::lock_guard lock(mutex_);
        lines_.push_back(*line);
        // At 5001 lines the oldest 1000 go and 4001 stay, so a position in an earlier copy from
        // lines() may no longer match.
        if (lines_.size() > 5000)
            lines_.erase(lines_.begin(), lines_.begin() + 1000);
    }
}

std::vector<std::string> DevServer::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// The lock is released before the join, since drain() needs it to see stopping_ and would
// otherwise deadlock. A later call, such as the destructor's after an explicit stop, skips the
// join.
void DevServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (reader_.joinable())
        reader_.join();
    proc_.stop();
}

DevServer::~DevServer() {
    stop();
}

Client::Client(const std::string& server_base, std::string profile, std::vector<std::string> extra)
    : profile_(std::move(profile)) {
    launch(server_base, {}, true, std::move(extra));
}

// The launcher words go in front of the binary, so {"env", "DISPLAY=:5"} runs the client through
// env with that display.
Client Client::windowed(const std::string& server_base, std::string profile, std::vector<std::string> launcher) {
    Client c;
    c.profile_ = std::move(profile);
    c.launch(server_base, std::move(launcher), false, {});
    return c;
}

void Client::launch(const std::string& server_base, std::vector<std::string> prefix, bool headless,
                    std::vector<std::string> extra) {
    // The client keeps credentials in a desktop secret store when a session bus has one; the tests read the
    // profile's own file, and must never write into the developer's keyring.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (profile_.empty()) {
        profile_ = temp_dir("profile");
        own_profile_ = true;
    }
    log_ = profile_ + "/client.log";
    std::vector<std::string> argv = std::move(prefix);
    argv.push_back(KT_CLIENT_BINARY);
    if (headless)
        argv.push_back("--headless");
    // The script is read from "-", standard input, which is where cmd() writes its lines.
    for (const std::string& a : {std::string("--server"), server_base, std::string("--profile"), profile_,
                                 std::string("--script"), std::string("-"), std::string("--log"), log_})
        argv.push_back(a);
    argv.insert(argv.end(), extra.begin(), extra.end());
    proc_.start(argv, {}, profile_ + "/stderr.log");
}

Client::~Client() {
    if (proc_.running()) {
        proc_.write_line("quit");
        if (!proc_.wait(std::chrono::seconds(5)))
            proc_.stop();
    }
}

// An answer is any number of data lines, then "ok" or a line starting with "error". The timeout
// covers the whole answer, not each line.
Reply Client::cmd(const std::string& line, std::chrono::milliseconds timeout) {
    Reply r;
    if (!proc_.write_line(line)) {
        r.status = "error client not running";
        return r;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Past the deadline the remaining time is zero or negative; the floor of 1 ms keeps the
        // wait positive.
        auto got = proc_.read_line(std::max(left, std::chrono::milliseconds(1)));
        if (!got) {
            r.status = "error no answer to: " + line;
            return r;
        }
        if (*got == "ok" || got->rfind("error", 0) == 0) {
            r.status = *got;
            r.ok = *got == "ok";
            // A refusal says why beside the failed expectation.
            if (!r.ok)
                std::fprintf(stderr, "script: %s -> %s\n", line.c_str(), got->c_str());
            return r;
        }
        r.data.push_back(*got);
    }
}

Json Client::state() {
    Reply r = cmd("state");
    if (!r.ok || r.data.empty())
        return Json();
    return Json::parse(r.data.back(), nullptr, false);
}

std::vector<Json> Client::dump(const std::string& path) {
    std::vector<Json> out;
    Reply r = cmd(path.empty() ? "dump" : "dump " + path);
    // With exceptions off, a line that is not valid JSON becomes a discarded value instead of
    // throwing.
    for (auto& l : r.data)
        out.push_back(Json::parse(l, nullptr, false));
    return out;
}

// Null when the dump gave no lines, which wait_object() takes as not there yet.
Json Client::object(const std::string& path) {
    auto lines = dump(path);
    return lines.empty() ? Json() : lines.front();
}

// The deadline is checked between polls, so a slow answer can overrun it, and a condition that
// holds for less than the 100 ms pause can be missed.
bool Client::wait_state(const std::function<bool(const Json&)>& pred, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Json s = state();
        if (!s.is_null() && pred(s))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool Client::wait_object(const std::string& path, const std::function<bool(const Json&)>& pred, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Json o = object(path);
        if (!o.is_null() && pred(o))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The reply is ignored because the exit status decides; a client still running after ten seconds
// is stopped.
int Client::quit() {
    cmd("quit", std::chrono::seconds(5));
    auto st = proc_.wait(std::chrono::seconds(10));
    return st ? *st : proc_.stop();
}

std::string Client::log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts matching lines, not occurrences: a line holding the text twice adds one.
int Client::count_log(const std::string& text) const {
    std::istringstream in(log());
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        n += line.find(text) != std::string::npos;
    return n;
}

int Client::count_sent(const std::string& code) const {
    // The closing quote belongs to the match, so counting "DB" does not count "DBC". The "en"
    // field has to come first in the logged message.
    return count_log(std::string(eng::log_lines::kSend) + "{\"en\":\"" + code + "\"");
}

int Client::count_received(const std::string& code) const {
    return count_log(eng::log_lines::kReceive + code + eng::log_lines::kCodeEnd);
}

int Client::count_stopped() const {
    return count_log(eng::log_lines::kStopped);
}

::testing::AssertionResult sign_in_as_guest(Client& c) {
    // Each step waits for, or brings about, what the next one needs, so the first failure ends the
    // sequence.
    for (const char* step : {"until-shown LoginTypePopup/Guest 20", "press Guest", "until Home 15"}) {
        Reply r = c.cmd(step);
        if (!r.ok)
            return ::testing::AssertionFailure() << step << ": " << r.status << "\n" << c.log();
    }
    return collect_daily_bonus(c);
}

::testing::AssertionResult collect_daily_bonus(Client& c) {
    // Taken before the press, so that a bonus already in the log is not mistaken for this one.
    const int collected = c.count_received("DBC");
    auto scale_is = [&c](float s) {
        return c.wait_object(
            "Daily_Bonus_Manager", [s](const Json& o) { return o["scale"][0].get<float>() == s; }, 10);
    };
    if (!scale_is(1))
        return ::testing::AssertionFailure() << "the daily bonus did not open\n" << c.log();
    if (Reply r = c.cmd("press Daily_Bonus_Manager/Collect"); !r.ok)
        return ::testing::AssertionFailure() << "Collect: " << r.status;
    // Up to 100 pauses of 50 ms, about five seconds, for the server's answer to reach the log.
    for (int i = 0; i < 100 && c.count_received("DBC") == collected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Both signs are required: the answer was logged and the panel has shrunk to scale 0.
    if (c.count_received("DBC") == collected || !scale_is(0))
        return ::testing::AssertionFailure() << "the daily bonus was not collected\n" << c.log();
    return ::testing::AssertionSuccess();
}

int http_post(const std::string& url, const std::string& body, std::string* response) {
    // http://HOST:PORT/PATH on loopback only.
    auto host_start = url.find("://") + 3;
    auto path_start = url.find('/', host_start);
    std::string authority = url.substr(host_start, path_start - host_start);
    std::string path = url.substr(path_start);
    auto colon = authority.find(':');
    std::string host = authority.substr(0, colon);
    int port = std::atoi(authority.c_str() + colon + 1);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &addr.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return 0;
    }
    // "Connection: close" asks the server to hang up after answering, which is what ends the read
    // loop below without waiting for the poll timeout.
    std::string req =
        "POST " + path + " HTTP/1.1\r\nHost: " + authority +
        "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Five seconds of silence end the read; the limit starts afresh for each chunk.
        if (::poll(&p, 1, 5000) <= 0)
            break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        answer.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (response) {
        auto split = answer.find("\r\n\r\n");
        *response = split == std::string::npos ? std::string() : answer.substr(split + 4);
    }
    if (answer.rfind("HTTP/1.", 0) != 0)
        return 0;
    // In "HTTP/1.1 200 OK" the status starts at index 9, and atoi stops at the space after it.
    return std::atoi(answer.c_str() + 9);
}

} // namespace e2e
