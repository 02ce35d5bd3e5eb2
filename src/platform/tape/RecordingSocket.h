#pragma once
#include "platform/SocketIoClient.h"

namespace eng {

class TapeWriter;

// The socket as the game sees it, with every event in and every emit out written to a recording.
class RecordingSocket : public SocketIoClient {
public:
    RecordingSocket(SocketIoClient& inner, TapeWriter& tape) : inner_(inner), tape_(tape) {}

    void set_url(const std::string& url) override { inner_.set_url(url); }
    void on(const std::string& event, Handler handler) override;
    void emit(const std::string& event, const Json& argument) override;
    void close() override { inner_.close(); }

private:
    SocketIoClient& inner_;
    TapeWriter& tape_;
};

} // namespace eng
