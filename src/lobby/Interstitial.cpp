/*
 * Chooses which controller gets to show an interstitial: the primary only when it exists and has
 * one loaded, else the secondary if it exists, else just a log line.
 */
#include "lobby/Interstitial.h"

#include "lobby/PrimaryAdsController.h"
#include "lobby/SecondaryAdsController.h"
#include "platform/Log.h"

namespace Interstitial {
void show_by_rule() {
    if (auto* primary = PrimaryAdsController::instance; primary && primary->InterstitialLoaded()) {
        primary->ShowInterstitial();
        return;
    }
    if (auto* secondary = SecondaryAdsController::instance) {
        secondary->ShowInterstitialPlacement();
        return;
    }
    eng::Log::write("interstitial: no advertising controller");
}
} // namespace Interstitial
