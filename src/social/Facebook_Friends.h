#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/Json.h"

// The player's Facebook friend ids, for the friend list requests of the home screen and the table: the first
// page of "/me/friends" (its paging links are not followed).
class Facebook_Friends {
public:
    using Sender = std::function<void(eng::Json ids)>;

    // Asks the Graph for the friends and hands their ids to `send`. Without a Facebook service or a log-in there
    // is nothing to ask: `send` gets an empty list at once, so the friends made in the game still show.
    static void GetFriends(Sender send);
    // The ids of a Graph answer in order; nullopt when it is not an object holding a "data" array of objects.
    static std::optional<eng::Json> Get_Fb_Frinds_IDs(const std::string& raw);
    // An element's value as text; "" when the element has no such key.
    static std::string getDataValueForKey(const eng::Json& element, const std::string& key);
};
