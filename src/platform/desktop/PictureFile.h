#pragma once
#include <memory>
#include <string>

#include "platform/Gallery.h"
#include "platform/Http.h"

namespace eng {

// Picture files of the player's own choosing: regular files only, PNG and JPEG only, the header's size checked
// before decoding. Any thread; these take long for a large picture, so the game calls them through PictureWorker.
namespace PictureFile {

inline constexpr long kMaxPixels = 40L * 1000 * 1000;
inline constexpr long kMaxBytes = 32L * 1024 * 1024;

// The picture at `path`, scaled down (proportions kept) so that neither side exceeds `max_side`, as PNG; without
// bytes and with the reason when it cannot be read, is not PNG/JPEG or is too large.
PickedImage load_png(const std::string& path, int max_side);
// The picture as PNG bytes.
std::string encode_png(const ImageData& image);
// The size of a PNG (from its header); false when the bytes are not a PNG.
bool png_size(const std::string& png, int& width, int& height);

} // namespace PictureFile
} // namespace eng
