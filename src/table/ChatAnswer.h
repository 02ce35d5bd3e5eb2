#pragma once
#include <cstddef>

#include "platform/JsonText.h"

// "GSM" from the server: a chat message at the table. Type "2" is table chat, shown in the chat log; every type
// shows a bubble over the sender's seat. Away from the table it has nothing to act on: personal messages reach
// home as notifications.
class ChatAnswer {
public:
    static void Handle(const eng::JsonText& e);

    static constexpr size_t kNameLength = 7;
};
