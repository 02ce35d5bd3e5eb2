#include "platform/desktop/PictureFile.h"

#include <algorithm>

#include <stb_image_resize.h>
#include <stb_image_write.h>

#include "platform/RegularFile.h"
#include "platform/desktop/PictureDecoder.h"

namespace eng::PictureFile {

namespace {
bool is_png(const std::string& b) {
    return b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0;
}
PickedImage refuse(const std::string& why) {
    PickedImage out;
    out.error = why;
    return out;
}
} // namespace

PickedImage load_png(const std::string& path, int max_side) {
    std::string error;
    const auto bytes = RegularFile::read(path, kMaxBytes, error);
    if (!bytes)
        return refuse(error);
    const auto decoded = PictureDecoder::decode(*bytes, kMaxPixels, error);
    if (!decoded)
        return refuse(error);
    const int w = decoded->width, h = decoded->height;
    const int longest = std::max(w, h);
    const ImageData* picture = decoded.get();
    ImageData scaled;
    if (longest > max_side) {
        scaled.width = std::max(1, static_cast<int>(static_cast<long long>(w) * max_side / longest));
        scaled.height = std::max(1, static_cast<int>(static_cast<long long>(h) * max_side / longest));
        scaled.rgba.resize(static_cast<size_t>(scaled.width) * scaled.height * 4);
        stbir_resize_uint8(decoded->rgba.data(), w, h, 0, scaled.rgba.data(), scaled.width, scaled.height, 0, 4);
        picture = &scaled;
    }
    PickedImage out;
    out.png = encode_png(*picture);
    if (out.png.empty())
        return refuse("could not be encoded as PNG");
    out.width = picture->width;
    out.height = picture->height;
    return out;
}

std::string encode_png(const ImageData& image) {
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    return out;
}

bool png_size(const std::string& png, int& width, int& height) {
    if (!is_png(png) || png.size() < 24)
        return false;
    auto be32 = [&png](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    width = static_cast<int>(be32(16));
    height = static_cast<int>(be32(20));
    return true;
}

} // namespace eng::PictureFile
