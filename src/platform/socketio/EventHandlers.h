#pragma once
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/SocketIoClient.h"
#include "platform/socketio/JsonText.h"

namespace eng {

// The socket's handler per event name on the main thread's side, shared with the posted deliveries, so that an
// event outlives neither close() nor the client. Events wait in one list; a single queue task delivers all that
// arrived since the last one, so a burst costs one hand-over instead of one per event.
struct EventHandlers {
    struct Event {
        std::string name;
        JsonText data;
    };

    bool alive = true;                                                                       // main thread
    std::unordered_map<std::string, std::shared_ptr<const SocketIoClient::Handler>> by_name; // main thread
    std::uint64_t generation = 0; // main thread: counts changes of by_name

    std::mutex mutex;
    std::vector<Event> waiting; // guarded by mutex
    std::vector<Event> spare;   // main thread: the last delivered list, emptied, so that its room is used again

    // Main thread: the handler of one name, replaced or (when empty) removed.
    void set(const std::string& name, SocketIoClient::Handler handler) {
        ++generation;
        if (handler)
            by_name[name] = std::make_shared<const SocketIoClient::Handler>(std::move(handler));
        else
            by_name.erase(name);
    }

    // Any thread: true when the list was empty, so the caller posts a delivery.
    bool add(Event event) {
        std::lock_guard lock(mutex);
        waiting.push_back(std::move(event));
        return waiting.size() == 1;
    }
    // The same for the events of one read, taken from `events` (which is left empty, with room): one lock a burst.
    bool add_all(std::vector<Event>& events) {
        if (events.empty())
            return false;
        std::lock_guard lock(mutex);
        const bool was_empty = waiting.empty();
        if (was_empty)
            waiting.swap(events);
        else
            waiting.insert(waiting.end(), std::make_move_iterator(events.begin()),
                           std::make_move_iterator(events.end()));
        events.clear();
        return was_empty;
    }

    // Main thread, in arrival order.
    void deliver_waiting() {
        std::vector<Event> batch = std::move(spare);
        batch.clear();
        {
            std::lock_guard lock(mutex);
            batch.swap(waiting);
        }
        deliver(batch);
        // A long burst's room is not kept.
        constexpr size_t kKept = 4096;
        batch.clear();
        if (batch.capacity() <= kKept)
            spare = std::move(batch);
    }

private:
    void deliver(std::vector<Event>& batch) {
        // A burst is mostly one event name: its handler is looked up again only for another name or after a
        // handler changed the list.
        const std::string* name = nullptr;
        std::shared_ptr<const SocketIoClient::Handler> handler; // held: the handler may replace itself
        std::uint64_t seen = 0;
        for (auto& e : batch) {
            if (!alive)
                return;
            if (!name || *name != e.name || seen != generation) {
                auto it = by_name.find(e.name);
                handler = it == by_name.end() ? nullptr : it->second;
                name = &e.name;
                seen = generation;
            }
            if (handler)
                (*handler)(e.data);
        }
    }
};

} // namespace eng
