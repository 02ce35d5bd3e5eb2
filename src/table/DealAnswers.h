#pragma once
#include "platform/JsonText.h"

// The deal's phases as the server announces them: "GST" (countdown), "BIDCARD", "FBST" and "SBST" (the two
// betting windows), "TC" (a dealt card) and "WIN" (the result).
class DealAnswers {
public:
    static void StartTimer(const eng::JsonText& e);
    static void BidCard(const eng::JsonText& e);
    static void BettingWindow(const eng::JsonText& e);
    static void DealtCard(const eng::JsonText& e);
    static void Result(const eng::JsonText& e);

    // Milliseconds on the wire to whole seconds, truncating.
    static int Seconds(int milliseconds) { return milliseconds / 1000; }
};
