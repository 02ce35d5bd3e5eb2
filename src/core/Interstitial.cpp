#include "core/Interstitial.h"

#include "platform/Log.h"

namespace Interstitial {
// The advertising controllers take this over; until they exist nothing is ever loaded.
void ShowByRule() { eng::Log::write("interstitial: nothing loaded"); }
} // namespace Interstitial
