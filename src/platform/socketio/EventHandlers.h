#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/JsonText.h"
#include "platform/SocketIoClient.h"

namespace eng {

// The socket's handler per event name on the main thread's side, shared with the posted deliveries, so that an
// event outlives neither close() nor the client. Events wait in lists, one a burst; a single queue task delivers all
// that arrived since the last one, so a burst costs one hand-over instead of one per event.
struct EventHandlers {
    struct Event {
        std::string name;
        JsonText data;
    };

    bool alive = true;                                                                       // main thread
    std::unordered_map<std::string, std::shared_ptr<const SocketIoClient::Handler>> by_name; // main thread
    std::uint64_t generation = 0; // main thread: counts changes of by_name

    std::mutex mutex;
    // Guarded by mutex: the events waiting, one list a burst (handed over whole, never copied into another), and
    // delivered lists, emptied, whose room the next bursts use.
    std::vector<std::vector<Event>> waiting;
    std::vector<std::vector<Event>> spare;
    // Guarded by mutex: the buffers of delivered texts, for the network thread's next ones. Otherwise every
    // message's text is allocated on one thread and freed on the other, which glibc's arenas take badly.
    std::vector<std::string> spare_texts;
    // Events handed over and not yet delivered: the network thread reads no more while too many wait.
    std::atomic<std::size_t> undelivered{0};

    // Main thread: the handler of one name, replaced or (when empty) removed.
    void set(const std::string& name, SocketIoClient::Handler handler) {
        ++generation;
        if (handler)
            by_name[name] = std::make_shared<const SocketIoClient::Handler>(std::move(handler));
        else
            by_name.erase(name);
    }

    // Any thread: true when nothing was waiting, so the caller posts a delivery.
    bool add(Event event) {
        std::lock_guard lock(mutex);
        const bool was_empty = waiting.empty();
        if (was_empty)
            waiting.emplace_back();
        waiting.back().push_back(std::move(event));
        ++undelivered;
        return was_empty;
    }
    // The same for the events of one read, taken from `events` (left empty, with room): one lock a burst. An
    // empty `texts` takes the spare text buffers.
    bool add_all(std::vector<Event>& events, std::vector<std::string>* texts = nullptr) {
        if (events.empty())
            return false;
        std::lock_guard lock(mutex);
        if (texts && texts->empty())
            texts->swap(spare_texts);
        const bool was_empty = waiting.empty();
        undelivered += events.size();
        waiting.push_back(std::move(events));
        events.clear();
        if (!spare.empty()) {
            events = std::move(spare.back());
            spare.pop_back();
        }
        return was_empty;
    }

    // Main thread, in arrival order.
    void deliver_waiting() {
        std::vector<std::vector<Event>> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(waiting);
        }
        std::size_t taken = 0;
        for (const auto& burst : batch)
            taken += burst.size();
        for (auto& burst : batch)
            if (!deliver(burst))
                break;
        undelivered -= taken;
        // A few lists are kept for their room, unless a long burst made one large. Text buffers are kept for as
        // many messages as come between two deliveries, twice over (the network thread holds a set while the main
        // thread returns the next): in a flood no message allocates, and a quiet spell gives the room back.
        constexpr size_t kKeptLists = 4, kKeptRoom = 4096, kLeastTexts = 64, kMostTexts = 32768;
        const size_t kept_texts = std::clamp(2 * taken, kLeastTexts, kMostTexts);
        for (auto& burst : batch)
            burst.clear(); // unlocked: the network thread may hand over meanwhile
        std::lock_guard lock(mutex);
        for (auto& burst : batch)
            if (spare.size() < kKeptLists && burst.capacity() <= kKeptRoom)
                spare.push_back(std::move(burst));
        for (auto& text : spent_)
            if (spare_texts.size() < kept_texts)
                spare_texts.push_back(std::move(text));
        spent_.clear();
        if (spare_texts.size() > kept_texts)
            spare_texts.resize(kept_texts);
    }

private:
    // False once the socket was closed: nothing more is delivered.
    bool deliver(std::vector<Event>& batch) {
        // A burst is mostly one event name: its handler is looked up again only for another name or after a
        // handler changed the list.
        const std::string* name = nullptr;
        std::shared_ptr<const SocketIoClient::Handler> handler; // held: the handler may replace itself
        std::uint64_t seen = 0;
        for (auto& e : batch) {
            if (!alive)
                return false;
            if (!name || *name != e.name || seen != generation) {
                auto it = by_name.find(e.name);
                handler = it == by_name.end() ? nullptr : it->second;
                name = &e.name;
                seen = generation;
            }
            if (handler)
                (*handler)(e.data);
            // Its tree goes now, not with the burst: a long burst would hold every message's tree at once.
            std::string text = e.data.release();
            if (text.capacity() <= kKeptTextRoom)
                spent_.push_back(std::move(text));
        }
        return alive;
    }

    // A text buffer larger than this is freed rather than kept (a rare long list would hold its room).
    static constexpr size_t kKeptTextRoom = 512;
    std::vector<std::string> spent_; // main thread: released by this delivery
};

} // namespace eng
