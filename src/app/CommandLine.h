#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The client's command line.
struct CommandLine {
    // Game time runs at most this much slower or faster than real time: beyond, a timed step never comes or
    // every one comes at once.
    static constexpr double kMinTimeScale = 0.01;
    static constexpr double kMaxTimeScale = 100;
    static std::string time_scale_range(); // "0.01 to 100"

    bool headless = false;
    std::string server = "http://127.0.0.1:8001/";
    std::string profile; // default: $XDG_CONFIG_HOME/kalvo-tenri (or ~/.config/kalvo-tenri)
    std::string script;  // FILE, or "-" for standard input
    std::string log;     // default: standard error
    std::optional<std::uint64_t> seed;
    double time_scale = 1.0;
    std::string ads;           // the simulated advertising networks' fill (AdSimulation); default: the setting
    bool narrate = false;      // print one plain line per game event on standard output
    std::string record;        // write the session's wire to this file
    std::string replay;        // play this recording back instead of connecting
    double replay_speed = 1.0; // 0: as fast as frames allow ("max")
    bool help = false;
    bool version = false;

    // Parses argv; on a bad command line returns false with `error` set.
    bool parse(int argc, char** argv, std::string& error);
    static std::string usage();
    static std::string default_profile();
    // Why the profile folder cannot hold the settings (made when missing, then written to); empty when it can.
    static std::string profile_problem(const std::string& dir);
};
