/*
 * Compares each friend request list with the one before it and announces the difference.
 */
#include "social/RequestNews.h"

#include "platform/Toast.h"

std::string RequestNews::Text(size_t fresh) {
    if (fresh == 1)
        return "You have a new friend request.";
    return "You have " + std::to_string(fresh) + " new friend requests.";
}

// With a and b known, a list of b, c and d counts 2. A changed or empty account gets no toast.
void RequestNews::Listed(const std::string& account, const std::vector<std::string>& ids) {
    std::set<std::string> now(ids.begin(), ids.end());
    if (account == account_ && !account.empty()) {
        size_t fresh = 0;
        for (const std::string& id : now)
            fresh += known_.count(id) == 0 ? 1 : 0;
        if (fresh > 0)
            eng::Toast::show(Text(fresh));
    }
    account_ = account;
    known_ = std::move(now);
}
