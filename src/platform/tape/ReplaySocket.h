#pragma once
#include <map>

#include "platform/SocketIoClient.h"

namespace eng {

class ReplaySession;

// The socket of a replay: no network. Events come from the recording; emits go to the replay to be compared.
class ReplaySocket : public SocketIoClient {
public:
    explicit ReplaySocket(ReplaySession& session) : session_(session) {}

    void set_url(const std::string& url) override { url_ = url; }
    void on(const std::string& event, Handler handler) override;
    void emit(const std::string& event, const Json& argument) override;
    void close() override;

    bool started() const { return !url_.empty() && !closed_; }
    // Runs the game's handler of `event`, if it has one, with the recorded data.
    void deliver(const std::string& event, const std::string& data_text);

private:
    ReplaySession& session_;
    std::map<std::string, Handler> handlers_;
    std::string url_;
    bool closed_ = false;
};

} // namespace eng
