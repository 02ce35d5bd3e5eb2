#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Routine.h"

namespace eng {
class Object;
} // namespace eng

// A full-screen busy overlay that never outlives its request: the answer's handler (or its refusal) hides it,
// and at the latest kTimeout seconds after it was shown it hides itself, with a log line and a toast saying that
// the server did not answer. Lives on the overlay object, added when it is first shown.
class BusyOverlay : public eng::Component {
public:
    static constexpr double kTimeout = 10;
    static constexpr const char* kNoAnswer = "The server did not answer. Please try again.";

    // Shows `overlay` while the request named `request` waits for its answer.
    static void Show(eng::Object* overlay, const std::string& request);
    // The answer came, or the request was refused.
    static void Hide(eng::Object* overlay);

private:
    static eng::Routine Expire(eng::Object& overlay, unsigned serial);

    unsigned serial_ = 0; // one per showing: an older showing's timeout leaves a newer one alone
    std::string request_;
};
