#pragma once
#include <functional>

#include "platform/Json.h"

// "GSM" from the server: a chat message at the table. Type "2" is table chat, shown in the chat log; every type
// shows a bubble over the sender's seat.
class ChatAnswer {
public:
    static void Handle(const eng::Json& e);

    // Personal messages that arrive at the table (type other than "2") are the personal chat's: it sets this to
    // take them. The bubble over the sender's seat is shown here either way.
    static inline std::function<void(const eng::Json& e)> Personal_Message;

    static constexpr size_t kNameLength = 7;
};
