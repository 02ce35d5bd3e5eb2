/*
 * Shows overlays for a wait and ends the wait by an answer, an explicit hide or a timeout. Show
 * gives the component a new serial and starts a routine that remembers it. Hide raises the serial
 * again, so the routine of an ended wait finds another number and does nothing. A static list of
 * the live components lets an answer find its overlays by request name.
 */
#include "core/BusyOverlay.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Toast.h"
#include "platform/World.h"

std::vector<BusyOverlay*>& BusyOverlay::every() {
    static std::vector<BusyOverlay*> all;
    return all;
}

BusyOverlay::BusyOverlay() {
    every().push_back(this);
}

// The copy must enter the list itself, because the destructor removes by address. Its serial
// starts at 0, as no timeout routine was started for it.
BusyOverlay::BusyOverlay(const BusyOverlay& other) : eng::Component(other), request_(other.request_) {
    every().push_back(this);
}

BusyOverlay::~BusyOverlay() {
    auto& all = every();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void BusyOverlay::Show(eng::Object* overlay, const std::string& request) {
    if (!overlay)
        return;
    auto* busy = overlay->get<BusyOverlay>();
    if (!busy)
        busy = &overlay->add<BusyOverlay>();
    busy->request_ = request;
    overlay->set_active(true);
    // Real time: a server that does not answer takes as long whatever the game's time scale.
    eng::world().start_routine(*overlay, Expire(*overlay, ++busy->serial_));
}

void BusyOverlay::Hide(eng::Object* overlay) {
    if (!overlay)
        return;
    if (auto* busy = overlay->get<BusyOverlay>()) {
        // A showing with serial 1 leaves 2 here, so its routine, still holding 1, returns without
        // a toast.
        ++busy->serial_;
        busy->request_.clear();
    }
    overlay->set_active(false);
}

void BusyOverlay::Answered(const std::string& code, bool complete) {
    for (BusyOverlay* busy : every()) {
        // An empty request marks a hidden overlay, so even an empty code must not match it.
        if (busy->request_.empty() || busy->request_ != code)
            continue;
        eng::Object& overlay = busy->object();
        if (!complete)
            eng::Log::write("busy overlay " + overlay.path() + ": the answer to " + code + " was cut short; hidden");
        Hide(&overlay);
    }
}

eng::Routine BusyOverlay::Expire(eng::Object& overlay, unsigned serial) {
    co_await eng::wait_real(kTimeout);
    auto* busy = overlay.get<BusyOverlay>();
    if (!busy || busy->serial_ != serial || !overlay.active())
        co_return;
    eng::Log::write("busy overlay " + overlay.path() + ": no answer to " + busy->request_ + " within " +
                    std::to_string(static_cast<int>(kTimeout)) + " s; hidden");
    Hide(&overlay);
    eng::Toast::show(kNoAnswer);
}
