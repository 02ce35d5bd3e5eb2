#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/Http.h"

namespace eng {

// Pictures from the network: PNG and JPEG only (libpng and libjpeg-turbo), and the size in the header is checked
// against a limit before any pixel is decoded. Any thread; holds no state.
class PictureDecoder {
public:
    // The picture as RGBA rows, or null with why it was refused in `error`.
    static std::shared_ptr<ImageData> decode(std::string_view bytes, long max_pixels, std::string& error);
};

} // namespace eng
