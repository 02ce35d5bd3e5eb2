#pragma once
#include <exception>
#include <string>

#include "platform/Log.h"
#include "platform/LogLines.h"

namespace eng {

// Runs fn; what it throws stops fn only and is logged as "<what()> stopped: <reason>", as the dispatcher logs a
// message it refuses. `what` names the work and is called only on a failure.
template <class Fn, class What> void run_guarded(Fn&& fn, What&& what) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::write(std::string(what()) + log_lines::kStopped + e.what());
    }
}

} // namespace eng
