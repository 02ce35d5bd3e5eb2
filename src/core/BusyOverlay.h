#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"

namespace eng {
class Object;
} // namespace eng

// The one way a screen shows that it waits: a full-screen overlay that never outlives its request. The dispatcher
// hides it once the answer to the request it waits for has been handled, also when a missing member stopped the
// handling; a handler hides it itself where the wait ends another way (a refusal, a failed Graph query). At the
// latest kTimeout seconds after it was shown it hides itself, with a log line and a toast saying that the server
// did not answer. Lives on the overlay object, added when it is first shown.
class BusyOverlay : public eng::Component {
public:
    static constexpr double kTimeout = 10;
    static constexpr const char* kNoAnswer = "The server did not answer. Please try again.";

    BusyOverlay();
    BusyOverlay(const BusyOverlay& other);
    BusyOverlay& operator=(const BusyOverlay&) = default;
    ~BusyOverlay() override;

    // Shows `overlay` while the request named `request` (its inbound code) waits for its answer.
    static void Show(eng::Object* overlay, const std::string& request);
    // The wait ended without an answer to hand over, or the answer's handler ends it itself.
    static void Hide(eng::Object* overlay);
    // The answer `code` was handled (`complete`) or stopped on a bad member: every overlay waiting for it goes.
    static void Answered(const std::string& code, bool complete);

private:
    static eng::Routine Expire(eng::Object& overlay, unsigned serial);
    static std::vector<BusyOverlay*>& every(); // every overlay that lives, shown or not

    unsigned serial_ = 0; // one per showing: an older showing's timeout leaves a newer one alone
    std::string request_; // "" while hidden
};
