#pragma once
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/EventCatalogue.h"
#include "platform/SocketIoClient.h"

// A socket double: records every emitted envelope and lets a test raise events as the server would. An envelope
// whose code is not an outbound code of the event catalogue fails the test: no server would know what it asks.
class FakeSocket : public eng::SocketIoClient {
public:
    void set_url(const std::string& url) override { this->url = url; }
    void on(const std::string& event, Handler handler) override { handlers[event] = std::move(handler); }
    void emit(const std::string& event, const eng::Json& argument) override {
        if (event != "req")
            return;
        sent.push_back(argument);
        const auto code = argument.is_object() && argument.contains("en") && argument["en"].is_string()
                              ? argument["en"].get<std::string>()
                              : std::string();
        if (!outbound(code))
            ADD_FAILURE() << "sent a request whose code is not an outbound code of the catalogue: " << argument.dump();
    }
    void close() override { closed = true; }

    // Raises an event now, as delivered on the main thread.
    void raise(const std::string& event, const eng::Json& data = nullptr) {
        auto it = handlers.find(event);
        if (it != handlers.end() && it->second)
            it->second(data);
    }
    void receive(const eng::Json& envelope) { raise("res", envelope); }
    // Every sent envelope with this code.
    std::vector<eng::Json> sent_with(const std::string& code) const {
        std::vector<eng::Json> out;
        for (auto& e : sent)
            if (e.value("en", std::string()) == code)
                out.push_back(e);
        return out;
    }

    static bool outbound(const std::string& code) {
        const auto catalogue = EventCatalogue();
        return std::any_of(catalogue.begin(), catalogue.end(), [&](const SocketEventReceiver::Code& c) {
            return c.code == code && c.direction != SocketEventReceiver::Direction::In;
        });
    }

    std::string url;
    std::map<std::string, Handler> handlers;
    std::vector<eng::Json> sent;
    bool closed = false;
};
