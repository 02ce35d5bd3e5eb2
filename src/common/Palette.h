#pragma once
#include "platform/Vec.h"

// The colours of the buttons and rows of the home screen and of the social screens and popups built into Home and
// the table.
namespace Palette {
inline constexpr eng::Color kBlue{0.16f, 0.32f, 0.62f, 1};
inline constexpr eng::Color kGreen{0.12f, 0.5f, 0.25f, 1};
inline constexpr eng::Color kGrey{0.3f, 0.3f, 0.35f, 1};
inline constexpr eng::Color kRow{0.18f, 0.16f, 0.28f, 1};
} // namespace Palette
