#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/Json.h"
#include "platform/tape/ReplayHttp.h"
#include "platform/tape/ReplaySocket.h"
#include "platform/tape/Tape.h"

namespace eng {

class World;

// Plays a recording back: the recorded events reach the game through its own socket handlers, in order and at
// their recorded time, the recorded acts of the person are done again, and every envelope the game sends is
// compared with the one recorded at that place. The replay sets the game's clock: every frame is one recorded
// frame of time, whatever the speed, so that each timed step of the game falls between the same events as it
// did. The speed only sets how often frames come.
class ReplaySession {
public:
    using Print = std::function<void(const std::string&)>;
    // How long past its recorded time the replay waits for an envelope the game should send, for an object a
    // recorded act needs, or for the connection an event arrives on (recorded seconds).
    static constexpr double kPatience = 10.0;
    static constexpr double kFrame = 1.0 / 60;

    // speed: 1 plays at the recorded pace, 2 twice as fast; 0 as fast as frames allow.
    ReplaySession(Tape tape, double speed, World& world, Print print);

    // The time every frame of the replay advances the game by (as the recording's real seconds).
    static double frame_step() { return kFrame; }
    // Real seconds between frames: the recorded frame at the chosen speed; 0 as fast as frames allow.
    double frame_pace() const { return speed_ > 0 ? kFrame / speed_ : 0; }

    SocketIoClient& socket() { return socket_; }
    Http& http() { return http_; }

    // Once a frame, after the frame.
    void tick();
    bool finished() const { return finished_; }
    // Every recorded envelope was sent as recorded, nothing more, and the final balance agrees.
    bool matched() const { return finished_ && differences_ == 0; }

    void emitted(const std::string& event, const Json& argument);

    // The first place where two values differ, as a JSON pointer ("" when equal at the top, "-" when equal).
    static std::string first_difference(const Json& recorded, const Json& sent);

private:
    // The entry's time has come: it is handled in the coming frame.
    bool due(const TapeEntry& e) const { return e.t <= clock_ + kFrame; }
    bool overdue(const TapeEntry& e) const { return clock_ - e.t > kPatience; }
    void advance();
    void report_difference(const TapeEntry& e, const Json& sent);
    void stop(const std::string& reason);
    void finish();

    Tape tape_;
    double speed_;
    World& world_;
    Print print_;
    ReplaySocket socket_;
    ReplayHttp http_;
    std::deque<Json> sent_;
    size_t next_ = 0;
    double clock_ = 0; // the recorded time the game has reached
    double end_ = 0;   // the last entry's recorded time
    int outbound_ = 0;
    int differences_ = 0;
    bool finished_ = false;
};

} // namespace eng
