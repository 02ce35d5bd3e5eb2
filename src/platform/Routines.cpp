#include "platform/Routines.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/Object.h"

namespace eng {

Routines::~Routines() {
    clear();
}

void Routines::clear() {
    for (auto& r : routines_)
        if (r.handle)
            r.handle.destroy();
    routines_.clear();
    free_slots_.clear();
    game_due_.clear();
    real_due_.clear();
    waiting_.clear();
}

void Routines::start(Object& owner, Routine routine, const char* key) {
    if (key)
        for (std::uint32_t slot : owner.keyed_slots_)
            if (std::strcmp(routines_[slot].key, key) == 0) {
                end(slot);
                break; // one at most: each start ended the one before
            }
    begin(owner, std::move(routine), key);
}

void Routines::begin(Object& owner, Routine routine, const char* key) {
    auto handle = routine.release();
    if (!handle)
        return;
    handle.resume();
    if (handle.done()) {
        handle.destroy();
        return;
    }
    std::uint32_t slot;
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(routines_.size());
        routines_.emplace_back();
    }
    auto& p = handle.promise();
    routines_[slot] = {
        &owner, handle, p.wait, p.wake_at, next_seq_++, static_cast<std::uint32_t>(owner.routine_slots_.size()), key};
    owner.routine_slots_.push_back(slot);
    if (key)
        owner.keyed_slots_.push_back(slot);
    place(slot);
}

bool Routines::current(std::uint64_t seq, std::uint32_t slot) const {
    return slot < routines_.size() && routines_[slot].handle && routines_[slot].seq == seq;
}

void Routines::place(std::uint32_t slot) {
    const Entry& r = routines_[slot];
    auto later = std::greater<Due>();
    switch (r.wait) {
    case WaitKind::GameTime:
        game_due_.push_back({r.wake_at, r.seq, slot});
        std::push_heap(game_due_.begin(), game_due_.end(), later);
        break;
    case WaitKind::RealTime:
        real_due_.push_back({r.wake_at, r.seq, slot});
        std::push_heap(real_due_.begin(), real_due_.end(), later);
        break;
    default:
        // One started during a pass goes after the pass's own: started last, it is last in start order too.
        (pass_seq_ && r.seq >= pass_seq_ ? born_ : waiting_).push_back({r.seq, slot});
        break;
    }
}

void Routines::end(std::uint32_t slot) {
    Entry& r = routines_[slot];
    r.handle.destroy();
    r.handle = {};
    // The owner is alive: its routines end with it, before it goes.
    auto& own = r.owner->routine_slots_;
    const std::uint32_t last = own.back();
    own[r.owner_pos] = last;
    routines_[last].owner_pos = r.owner_pos;
    own.pop_back();
    if (r.key)
        std::erase(r.owner->keyed_slots_, slot);
    free_slots_.push_back(slot);
}

void Routines::resume(std::uint32_t slot) {
    auto h = routines_[slot].handle;
    auto& p = h.promise();
    p.wait = WaitKind::None;
    h.resume();
    // Slots may have moved meanwhile (a routine started one): the entry is looked up again.
    if (h.done()) {
        end(slot);
        return;
    }
    Entry& r = routines_[slot];
    r.wait = p.wait;
    r.wake_at = p.wake_at;
    place(slot);
}

void Routines::run(double game_time, double real_time) {
    // Those whose time has come, and those waiting for a frame or a callback, in the order they were started;
    // resumed routines may start others, and only those present now run this frame.
    auto later = std::greater<Due>();
    ready_.clear();
    for (auto* due : {&game_due_, &real_due_}) {
        const double now = due == &game_due_ ? game_time : real_time;
        const WaitKind kind = due == &game_due_ ? WaitKind::GameTime : WaitKind::RealTime;
        while (!due->empty() && due->front().at <= now) {
            const Due d = due->front();
            std::pop_heap(due->begin(), due->end(), later);
            due->pop_back();
            if (current(d.seq, d.slot) && routines_[d.slot].wait == kind && routines_[d.slot].wake_at == d.at)
                ready_.push_back({d.seq, d.slot});
        }
    }
    std::sort(ready_.begin(), ready_.end(), [](const Waiting& a, const Waiting& b) { return a.seq < b.seq; });
    pending_.clear();
    pending_.swap(waiting_);
    pass_seq_ = next_seq_;
    // Two lists in start order, walked as one; a routine waiting for a callback is asked at its turn, so one
    // that an earlier routine released this frame runs in this frame, as it would in one list.
    std::vector<Waiting> ready, pending;
    ready.swap(ready_);
    pending.swap(pending_);
    size_t i = 0, j = 0;
    while (i < ready.size() || j < pending.size()) {
        if (j >= pending.size() || (i < ready.size() && ready[i].seq < pending[j].seq)) {
            resume(ready[i++].slot);
            continue;
        }
        const Waiting w = pending[j++];
        if (!current(w.seq, w.slot))
            continue;
        const Entry& r = routines_[w.slot];
        const bool go = r.wait != WaitKind::External || r.handle.promise().external_ready;
        if (go)
            resume(w.slot);
        else
            waiting_.push_back(w);
    }
    // Kept ones and those that came back to wait for a frame went in in the walk's order, which is start order;
    // the ones started meanwhile follow them.
    pass_seq_ = 0;
    waiting_.insert(waiting_.end(), born_.begin(), born_.end());
    born_.clear();
    ready.clear();
    pending.clear();
    ready_.swap(ready);
    pending_.swap(pending);
}

double Routines::due_in(double game_time, double real_time, double time_scale) const {
    double in = std::numeric_limits<double>::infinity();
    for (const Waiting& w : waiting_) {
        if (!current(w.seq, w.slot))
            continue;
        const Entry& r = routines_[w.slot];
        if (r.wait != WaitKind::External || r.handle.promise().external_ready)
            return 0;
    }
    if (!game_due_.empty())
        in = std::max(0.0, (game_due_.front().at - game_time) / std::max(time_scale, 1e-3));
    if (!real_due_.empty())
        in = std::min(in, std::max(0.0, real_due_.front().at - real_time));
    return in;
}

void Routines::forget(const std::vector<Object*>& objects) {
    // The queues forget them by their slot's new start number.
    for (Object* o : objects) {
        for (std::uint32_t slot : o->routine_slots_) {
            routines_[slot].handle.destroy();
            routines_[slot].handle = {};
            free_slots_.push_back(slot);
        }
        o->routine_slots_.clear();
        o->keyed_slots_.clear();
    }
}

} // namespace eng
