/*
 * Turns the program's arguments into the fields of a CommandLine and supplies the texts and folder
 * checks that go with them. parse() walks the arguments once, storing each value as it is met, and
 * stops at the first bad one with a message in its error argument. The helpers above it judge
 * numbers and server addresses without touching the object. Rules that span several options, and
 * the default profile folder, are settled after the walk, so the order of the options does not
 * matter to them.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {
bool parse_double(std::string_view s, double& out) {
    // strtod on an empty text stops at once on the terminating null, which the test below would
    // take for a complete number.
    if (s.empty())
        return false;
    // strtod needs a null-terminated text, which a view does not promise.
    std::string copy(s);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    // The whole text must be used up: "1.5x" leaves end at the x and is refused.
    return end && *end == '\0';
}

// Why an http(s) address cannot be reached as given (no host, a port outside 1-65535); empty when it can.
std::string check_authority(std::string_view url) {
    // The caller must have checked the scheme already; without "://" in the text this offset would
    // mean nothing.
    url.remove_prefix(url.find("://") + 3);
    std::string_view authority = url.substr(0, url.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    // An IPv6 host has colons of its own, so its port is looked for only after the bracket:
    // "[::1]:8001" gives host "[::1]" and port "8001".
    if (authority.rfind('[', 0) == 0) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return "--server: the address has an unclosed [ in its host";
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return "--server: unexpected text after the host";
            port = authority.substr(close + 2);
            if (port.empty())
                return "--server: the address has a colon but no port";
        }
        // The brackets count towards the length, so "[]" has size 2 and holds no host.
        if (host.size() <= 2)
            return "--server: the address has no host";
    } else if (auto colon = authority.find(':'); colon != std::string_view::npos) {
        // The split is at the first colon, so an IPv6 address without brackets fails either here,
        // as an empty host, or at the port's number check.
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty())
            return "--server: the address has a colon but no port";
    }
    if (host.empty())
        return "--server: the address has no host";
    if (!port.empty()) {
        unsigned long n = 0;
        // from_chars stops at the first character that is not a digit, so "80a" leaves end short
        // of the text's end; a number too large for n comes back in ec.
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
        if (ec != std::errc() || end != port.data() + port.size() || n < 1 || n > 65535)
            return "--server: the port must be a number from 1 to 65535, not " + std::string(port);
    }
    return {};
}
} // namespace

std::string CommandLine::default_profile() {
    // A variable that is set but empty counts as unset. With neither variable the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/kalvo-tenri";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/kalvo-tenri";
    return ".kalvo-tenri";
}

// Returns an empty string when the folder can be used, else the reason. It creates missing parent
// folders and leaves them in place; a folder that already exists is no error.
std::string CommandLine::profile_problem(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return ec.message();
    const std::string probe = dir + "/.write-test";
    bool written = false;
    {
        std::ofstream out(probe, std::ios::trunc);
        // The flush pushes the buffered bytes out, so that a failing write shows here and not
        // unseen in the destructor. The enclosing block closes the file before it is removed.
        written = out && (out << "ok") && out.flush();
    }
    std::filesystem::remove(probe, ec);
    return written ? std::string() : std::string("cannot write a file there");
}

// Written by hand, not built from kMinTimeScale and kMaxTimeScale, which parse() tests; a change
// of those limits must be repeated here and in usage().
std::string CommandLine::time_scale_range() {
    return "0.01 to 100";
}

std::string CommandLine::usage() {
    return "usage: kalvo-tenri [--headless] [--server URL] [--profile DIR] [--script FILE|-] [--log FILE]\n"
           "                   [--seed N] [--time-scale X] [--ads SPEC] [--narrate]\n"
           "                   [--record FILE] [--replay FILE [--replay-speed X|max]]\n"
           "                   [--help] [--version]\n"
           "\n"
           "  --headless        run without a window\n"
           "  --server URL      the discovery base address (default http://127.0.0.1:8001/)\n"
           "  --profile DIR     folder of the settings and the device id (default $XDG_CONFIG_HOME/kalvo-tenri)\n"
           "  --script FILE|-   read automation commands from FILE or standard input\n"
           "  --log FILE        write the diagnostic log to FILE instead of standard error\n"
           "  --seed N          seed of the random generator\n"
           "  --time-scale X    game time runs X times as fast as real time, 0.01 to 100 (default 1)\n"
           "  --ads SPEC        how the simulated ad networks fill, e.g. video=fill,secondary=nofill\n"
           "  --narrate         print one plain line per game event (deal, cards, bets, results, balance)\n"
           "  --record FILE     write every message in and out, connection event and server answer to FILE\n"
           "  --replay FILE     play a recording back without a server; exits 1 when what is sent differs\n"
           "  --replay-speed X  X times the recorded pace (default 1), or max: as fast as frames allow\n"
           "  --help            show this text\n"
           "  --version         show the version\n";
}

bool CommandLine::parse(int argc, char** argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool has_value = false;
        // Only the first "=" splits, so "--ads=video=fill" gives the value "video=fill". Short
        // options are left whole.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_value = true;
        }
        // Gives an option its value, from after the "=" or else from the next argument, which it
        // consumes by advancing the loop's own i. That argument is taken even if it starts with
        // "--". A value after "=" may be empty.
        auto need = [&](std::string_view& out) {
            if (has_value) {
                out = value;
                return true;
            }
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        // A switch given a value, as in "--headless=1", falls through to the unknown option error.
        if (arg == "--headless" && !has_value) {
            headless = true;
        } else if (arg == "--narrate" && !has_value) {
            narrate = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--server") {
            if (!need(v))
                return false;
            server = std::string(v);
            if (server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0) {
                error = "--server needs an http:// or https:// address";
                return false;
            }
            // The assignment also clears error when the address passes.
            if (error = check_authority(server); !error.empty())
                return false;
            if (server.back() != '/')
                server += '/';
        } else if (arg == "--profile") {
            if (!need(v))
                return false;
            profile = std::string(v);
        } else if (arg == "--script") {
            if (!need(v))
                return false;
            script = std::string(v);
        } else if (arg == "--log") {
            if (!need(v))
                return false;
            log = std::string(v);
        } else if (arg == "--seed") {
            if (!need(v))
                return false;
            std::uint64_t n = 0;
            // The number goes to a local first, so seed changes only when the whole text is a
            // number that fits 64 bits; a minus sign is refused.
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size()) {
                error = "--seed needs a whole number";
                return false;
            }
            seed = n;
        } else if (arg == "--ads") {
            if (!need(v))
                return false;
            ads = std::string(v);
        } else if (arg == "--time-scale") {
            if (!need(v))
                return false;
            // Written as a negated range because strtod accepts "nan": every comparison with it is
            // false, so this form refuses it.
            if (!parse_double(v, time_scale) || !(time_scale >= kMinTimeScale && time_scale <= kMaxTimeScale)) {
                error = "--time-scale needs a number from " + time_scale_range();
                return false;
            }
        } else if (arg == "--record") {
            if (!need(v))
                return false;
            record = std::string(v);
        } else if (arg == "--replay") {
            if (!need(v))
                return false;
            replay = std::string(v);
        } else if (arg == "--replay-speed") {
            if (!need(v))
                return false;
            if (v == "max") {
                // Zero stands for max. A typed 0 is refused below, so the two cannot be confused.
                replay_speed = 0;
            } else if (!parse_double(v, replay_speed) || replay_speed <= 0 || replay_speed > 1000) {
                error = "--replay-speed needs max or a number above 0 and at most 1000";
                return false;
            }
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
    }
    if (!record.empty() && !replay.empty()) {
        error = "--record and --replay do not go together";
        return false;
    }
    // Done after the loop, so an empty "--profile=" gets the default too.
    if (profile.empty())
        profile = default_profile();
    return true;
}
