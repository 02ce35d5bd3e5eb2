#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Routine.h"

namespace eng {

class Object;

// The timed routines of the world, each owned by an object and ended with it. A frame looks only at those whose
// wait is over (the timed ones in two queues by time), in the order they were started.
class Routines {
public:
    Routines() = default;
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    // Runs the routine to its first wait. With a key (a literal), the owner's routine started with the same key,
    // if one still runs, ends first.
    void start(Object& owner, Routine routine, const char* key);
    // Resumes those whose wait is over at these clocks; resumed routines may start others, which run next frame.
    void run(double game_time, double real_time);
    // Ends every routine of these objects (they are going).
    void forget(const std::vector<Object*>& objects);
    // Ends every routine.
    void clear();
    size_t count() const { return routines_.size() - free_slots_.size(); }
    // Real seconds until one of them may resume: 0 when one waits for the next frame or was released by its
    // callback, infinity when all wait for callbacks. A routine ended since it was queued may make this early,
    // never late.
    double due_in(double game_time, double real_time, double time_scale) const;

private:
    // A routine in its slot, with what it waits for; `seq` is its start order, the order routines run in.
    struct Entry {
        Object* owner;
        Routine::Handle handle;
        WaitKind wait;
        double wake_at;
        std::uint64_t seq;
        std::uint32_t owner_pos; // where its slot is in its owner's list
        const char* key;         // null, or the key it was started with
    };
    // A routine waiting for a time, or for a frame or a callback: (seq, slot), and the time for the first.
    struct Due {
        double at;
        std::uint64_t seq;
        std::uint32_t slot;
        bool operator>(const Due& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };
    struct Waiting {
        std::uint64_t seq;
        std::uint32_t slot;
    };

    void begin(Object& owner, Routine routine, const char* key);
    bool current(std::uint64_t seq, std::uint32_t slot) const;
    void place(std::uint32_t slot);
    void resume(std::uint32_t slot);
    void end(std::uint32_t slot);

    // Routines in slots, each owner listing its own, so that an object that goes ends its own without a look at
    // the others.
    std::vector<Entry> routines_;
    std::vector<std::uint32_t> free_slots_;
    std::vector<Due> game_due_, real_due_; // min-heaps
    std::vector<Waiting> waiting_;         // next frame or a callback, in start order
    std::vector<Waiting> ready_, pending_; // scratch lists of a pass
    std::vector<Waiting> born_;            // started during a pass, to follow its own
    std::uint64_t pass_seq_ = 0;           // during a pass: the first seq started in it
    std::uint64_t next_seq_ = 1;
};

} // namespace eng
