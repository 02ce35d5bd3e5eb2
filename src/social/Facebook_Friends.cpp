/*
 * Turns the Graph's friend list into a plain array of ids for a friend list request. GetFriends
 * fetches, Get_Fb_Frinds_IDs checks and collects, and getDataValueForKey reads each id as text.
 * Each failure on the way becomes an empty array, so the caller's request still goes out.
 */
#include "social/Facebook_Friends.h"

#include "platform/Facebook.h"
#include "platform/JsonScan.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/World.h"

using eng::Log;

// `send` may run before this returns (no log-in) or later from the Graph's callback, so it must
// not rely on the caller still being there.
void Facebook_Friends::GetFriends(Sender send) {
    eng::Facebook* fb = eng::world().services().facebook;
    if (!fb || !fb->is_logged_in()) {
        Log::write("friends: no Facebook log-in in this run; asking without Facebook friends");
        send(eng::Json::array());
        return;
    }
    fb->api_get("/me/friends", [send = std::move(send)](const eng::FacebookResult& result) {
        // Without the Facebook friends the list is asked for all the same: a failed Graph blocks no screen.
        if (!result.error.empty()) {
            Log::write("friends: the Graph friend list failed: " + result.error + "; asking without Facebook friends");
            send(eng::Json::array());
            return;
        }
        auto ids = Get_Fb_Frinds_IDs(result.raw);
        if (!ids) {
            Log::write("friends: the Graph friend list is not an object with a \"data\" array of objects; asking "
                       "without Facebook friends");
            send(eng::Json::array());
            return;
        }
        send(std::move(*ids));
    });
}

// One element that is no object rejects the whole list, while an empty "data" array is a valid
// empty list. An object without "id" adds "": [{"id":"7"},{}] gives ["7",""].
std::optional<eng::Json> Facebook_Friends::Get_Fb_Frinds_IDs(const std::string& raw) {
    auto tree = eng::JsonScan::tree(raw);
    if (!tree || !tree->is_object() || !tree->contains("data") || !(*tree)["data"].is_array())
        return std::nullopt;
    eng::Json ids = eng::Json::array();
    for (const auto& element : (*tree)["data"]) {
        if (!element.is_object())
            return std::nullopt;
        ids.push_back(getDataValueForKey(element, "id"));
    }
    return ids;
}

std::string Facebook_Friends::getDataValueForKey(const eng::Json& element, const std::string& key) {
    auto it = element.find(key);
    if (it == element.end())
        return {};
    // dump() would put quotes around a string, so strings are taken as they are; a number 42
    // becomes "42".
    return it->is_string() ? it->get<std::string>() : it->dump();
}
