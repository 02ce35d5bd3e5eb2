#pragma once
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

    std::mutex mutex;
    std::vector<Event> waiting; // guarded by mutex

    // Any thread: true when the list was empty, so the caller posts a delivery.
    bool add(Event event) {
        std::lock_guard lock(mutex);
        waiting.push_back(std::move(event));
        return waiting.size() == 1;
    }

    // Main thread, in arrival order.
    void deliver_waiting() {
        std::vector<Event> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(waiting);
        }
        for (auto& e : batch) {
            if (!alive)
                return;
            auto it = by_name.find(e.name);
            if (it == by_name.end())
                continue;
            auto handler = it->second; // the handler may replace itself
            (*handler)(e.data);
        }
    }
};

} // namespace eng
