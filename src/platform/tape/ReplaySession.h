#pragma once
#include <chrono>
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
// the recorded pace (or as fast as frames allow), the recorded acts of the person are done again, and every
// envelope the game sends is compared with the one recorded at that place.
class ReplaySession {
public:
    using Print = std::function<void(const std::string&)>;
    // How long the replay waits for an envelope the game should send, or for an object a recorded act needs.
    static constexpr double kPatience = 10.0;
    static constexpr double kFrame = 1.0 / 60;

    // speed: 1 plays at the recorded pace, 2 twice as fast; 0 as fast as frames allow.
    ReplaySession(Tape tape, double speed, World& world, Print print);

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
    double real_now() const;
    bool due(const TapeEntry& e) const;
    bool same_frame(const TapeEntry& e, double first_t) const;
    void advance();
    void report_difference(const TapeEntry& e, const Json& sent);
    void finish();

    Tape tape_;
    double speed_;
    World& world_;
    Print print_;
    ReplaySocket socket_;
    ReplayHttp http_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::deque<Json> sent_;
    size_t next_ = 0;
    double last_t_ = 0;    // recorded time of the last entry played
    double last_real_ = 0; // when it was played
    double waiting_since_ = -1;
    int outbound_ = 0;
    int differences_ = 0;
    bool finished_ = false;
};

} // namespace eng
