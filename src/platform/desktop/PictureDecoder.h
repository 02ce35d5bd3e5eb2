#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Http.h"

namespace eng {

// Pictures from the network: PNG and JPEG only (libpng and libjpeg-turbo), and the size in the header is checked
// against a limit before any pixel is decoded. A progressive JPEG's cost grows with its scans, not its size: the
// scans are counted and the decode is given up past a time. Any thread; holds no state.
class PictureDecoder {
public:
    static constexpr int kMaxScans = 100;
    static constexpr std::chrono::milliseconds kMaxTime{3000};

    // The picture as RGBA rows, or null with why it was refused in `error`.
    static std::shared_ptr<ImageData> decode(std::string_view bytes, long max_pixels, std::string& error,
                                             int max_scans = kMaxScans, std::chrono::milliseconds max_time = kMaxTime);
};

} // namespace eng
