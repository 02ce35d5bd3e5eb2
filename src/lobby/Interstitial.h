#pragma once

// The interstitial rule: the primary network's interstitial if one is loaded, otherwise the secondary network's
// interstitial placement if it is ready, otherwise nothing.
namespace Interstitial {
void show_by_rule();
} // namespace Interstitial
