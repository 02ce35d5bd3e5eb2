/*
 * Answers what the application asks of a desktop: a device id that survives restarts, whether a
 * network is there, and the starting of outside programs. The id comes from memory, else from the
 * profile directory, else it is made and written there. Reachability is judged from the local
 * interfaces alone, without sending anything. Opening an address goes through the static spawn,
 * which needs no instance.
 */
#include "platform/desktop/DesktopApp.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/Log.h"
#include "platform/Version.h"

extern char** environ;

namespace eng {

DesktopApp::DesktopApp(std::string profile_dir, std::string server_host)
    : profile_dir_(std::move(profile_dir)), server_host_(std::move(server_host)) {}

std::string DesktopApp::version() const {
    return kAppVersion;
}

std::string DesktopApp::device_unique_id() {
    if (!device_id_.empty())
        return device_id_;
    namespace fs = std::filesystem;
    const fs::path file = fs::path(profile_dir_) / "device-id";
    {
        std::ifstream in(file);
        std::string id;
        // Extraction stops at whitespace, so the newline written after the id is not part of it. A
        // missing, empty or wrongly sized entry falls through to a new id.
        if (in >> id && id.size() >= 16 && id.size() <= 64) {
            device_id_ = id;
            return device_id_;
        }
    }
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string id;
    // 32 digits fall within the 16 to 64 accepted above, so the next start reads this id back.
    for (int i = 0; i < 32; ++i)
        id += hex[rd() % 16];
    std::error_code ec;
    fs::create_directories(profile_dir_, ec);
    std::ofstream out(file, std::ios::trunc);
    out << id << "\n";
    // A failure here is not fatal: the id still serves this run from memory, but the next start
    // makes another.
    if (!out)
        Log::write("device id could not be kept in " + file.string());
    device_id_ = id;
    return device_id_;
}

bool DesktopApp::is_loopback_host(const std::string& host) {
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1" || host == "[::1]";
}

std::string DesktopApp::host_of(const std::string& url) {
    auto start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    auto end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        return authority.substr(0, close == std::string::npos ? authority.size() : close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool DesktopApp::network_reachable() const {
    if (is_loopback_host(server_host_))
        return true;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool up = false;
    // One running interface other than loopback is enough. An entry may have a null address, and
    // such entries do not count.
    for (ifaddrs* i = list; i && !up; i = i->ifa_next)
        up = i->ifa_addr && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up;
}

bool DesktopApp::spawn(const std::string& program, const std::string& argument) {
#ifdef __EMSCRIPTEN__
    // A page starts no programs.
    (void)program;
    (void)argument;
    return false;
#else
    // Started directly, never through a shell, so the argument cannot become a command.
    const char* argv[] = {program.c_str(), argument.c_str(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    // Reap it without waiting on the main thread.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    // True means the program was started; its exit status is discarded.
    return true;
#endif
}

void DesktopApp::open_url(const std::string& url) {
    if (!spawn("xdg-open", url)) {
        Log::write("open address: xdg-open could not be started");
        return;
    }
    Log::write("open address: " + url);
}

void DesktopApp::vibrate() {
    Log::write("vibrate");
}

} // namespace eng
