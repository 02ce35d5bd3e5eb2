#pragma once
#include <set>
#include <string>
#include <vector>

// Tells the player of friend requests that came since the last list. The server pushes no message when one
// arrives, so a fresh list holding a request that the previous one did not is the news.
class RequestNews {
public:
    // "You have a new friend request.", "You have 3 new friend requests."
    static std::string Text(size_t fresh);

    // The requests of a whole "LFR" answer to `account`: a toast when it holds any that the last list to that
    // account did not. The first list tells nothing: every request in it is on screen already.
    static void Listed(const std::string& account, const std::vector<std::string>& ids);

private:
    static inline std::string account_;         // whose requests known_ holds (default: none listed yet)
    static inline std::set<std::string> known_; // the ids of the last list
};
