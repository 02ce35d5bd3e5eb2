#pragma once

// What a completed rewarded advertisement is worth, whatever the network says, and its request.
namespace RewardChips {
inline constexpr int kChips = 100;
inline constexpr const char* kToast = "You got 100 chips.";
// Sends "URC" with the fixed amount; logs and sends nothing while the player or the connection is missing.
void Send();
} // namespace RewardChips
