#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/CredentialFile.h"
#include "platform/desktop/SettingsStore.h"

struct CommandLine;

namespace eng {
class Services;
class World;
class TapeWriter;
class ReplaySession;
class RecordingSocket;
class RecordingHttp;
class ReplayApp;
} // namespace eng

// What `--record` and `--replay` do to a session: recording wraps the socket and HTTP so that their traffic is
// written down; replaying swaps them, the settings and the device for the recording's own.
class SessionTape {
public:
    using Print = std::function<void(const std::string&)>;

    SessionTape();
    ~SessionTape();

    // Before the first scene. False, with `error`, when the recording cannot be written or read.
    bool open(const CommandLine& cl, eng::Services& services, eng::World& world, eng::SettingsStore& settings,
              Print print, std::string& error);
    // Once a frame, after the frame.
    void tick();
    // The time the next frame advances the game by: the real time passed, or during a replay the recording's.
    double frame_step(double real_dt) const;
    // Real seconds between frames: `normal`, or what the replay's speed asks (0: no wait).
    double frame_pace(double normal) const;
    // A replay runs: its recording, not the clock or the socket, says when things happen.
    bool replaying() const;
    // The replay has played its whole recording.
    bool replay_finished() const;
    // The process's exit code as the replay judges it: 0 when all matched or no replay ran.
    int exit_code() const;
    // At the end of a recorded session: its last state, for the replay to compare with.
    void close();

private:
    eng::World* world_ = nullptr;
    std::unique_ptr<eng::TapeWriter> writer_;
    std::unique_ptr<eng::RecordingSocket> recording_socket_;
    std::unique_ptr<eng::RecordingHttp> recording_http_;
    std::unique_ptr<eng::ReplaySession> replay_;
    std::unique_ptr<eng::ReplayApp> replay_app_;
    eng::SettingsStore replay_settings_;
    eng::CredentialFile replay_credentials_;
};
