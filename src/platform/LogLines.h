#pragma once

// The beginnings of the log lines that the end-to-end tests count. The client writes them and the tests look for
// them through these constants, so that tidying a line cannot break a test unnoticed.
namespace eng::log_lines {
// Then the compact JSON of the envelope.
inline constexpr const char* kSend = "<color=blue>Send : </color> ;";
// Then the code, kCodeEnd and the JSON.
inline constexpr const char* kReceive = "<color=red>Receive : </color>";
inline constexpr const char* kCodeEnd = " : ";
// After what stopped (an inbound message, a routine), then the reason.
inline constexpr const char* kStopped = " stopped: ";
} // namespace eng::log_lines
