/*
 * Answers the game's requests from the recording. The constructor collects the Http entries in
 * tape order, and a request takes the first one left with its method and address. The completion
 * is posted to the main queue, whether an answer was found or not.
 */
#include "platform/tape/ReplayHttp.h"

#include "platform/MainQueue.h"
#include "platform/tape/Tape.h"

namespace eng {
namespace {
std::string text_member(const Json& e, const char* name) {
    const auto it = e.find(name);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}
} // namespace

ReplayHttp::ReplayHttp(MainQueue& queue, const std::vector<TapeEntry>& entries) : queue_(queue) {
    // These pointers reach into the caller's vector, which must neither grow nor go away while
    // this object is in use.
    for (auto& e : entries)
        if (e.kind == TapeEntry::Kind::Http)
            answers_.push_back(&e);
}

void ReplayHttp::get(const std::string& url, bool, Done done) {
    answer("GET", url, std::move(done));
}

void ReplayHttp::post_form(const std::string& url, const std::vector<FormField>&, Done done) {
    answer("POST", url, std::move(done));
}

void ReplayHttp::answer(const std::string& method, const std::string& url, Done done) {
    HttpResponse r;
    r.error = "not in the recording";
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        const Json& e = (*it)->tree;
        if ((*it)->name != method || text_member(e, "url") != url)
            continue;
        const auto status = e.find("status");
        r.status = status != e.end() && status->is_number_integer() ? status->get<long>() : 0;
        r.error = text_member(e, "error");
        r.body = text_member(e, "body");
        // Used up, so that a repeated request gets the next recorded answer. The iterator is
        // invalid from here on, hence the break.
        answers_.erase(it);
        break;
    }
    // Completions run on the main thread in a later frame, as the real worker's do.
    queue_.post([done = std::move(done), r = std::move(r)] { done(r); });
}

} // namespace eng
