#include "platform/desktop/PictureDecoder.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <zlib.h>

using eng::PictureDecoder;

namespace {

constexpr long kLimit = 16L * 1024 * 1024;

void append(void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string png(int w, int h) {
    std::string rgba(static_cast<std::size_t>(w) * h * 4, '\x7f');
    std::string out;
    stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

std::string jpeg(int w, int h) {
    std::string rgb(static_cast<std::size_t>(w) * h * 3, '\x40');
    std::string out;
    stbi_write_jpg_to_func(append, &out, w, h, 3, rgb.data(), 90);
    return out;
}

void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A small PNG whose header claims another size, with a valid header checksum.
std::string png_claiming(std::uint32_t w, std::uint32_t h) {
    std::string s = png(1, 1);
    put32(s, 16, w);
    put32(s, 20, h);
    put32(s, 29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data() + 12), 17)));
    return s;
}

// The same size claim in a JPEG's frame header.
std::string jpeg_claiming(std::uint16_t w, std::uint16_t h) {
    std::string s = jpeg(8, 8);
    const auto sof = s.find("\xff\xc0");
    s[sof + 5] = static_cast<char>(h >> 8);
    s[sof + 6] = static_cast<char>(h);
    s[sof + 7] = static_cast<char>(w >> 8);
    s[sof + 8] = static_cast<char>(w);
    return s;
}

struct Case {
    const char* name;
    std::string bytes;
    std::string error; // a part of the reason; empty: decoded
    int width = 0;
    int height = 0;
};

} // namespace

TEST(PictureDecoder, DecodesPngAndJpegOnlyAndChecksTheSizeFirst) {
    const Case cases[] = {
        {"png", png(3, 2), "", 3, 2},
        {"jpeg", jpeg(5, 4), "", 5, 4},
        {"png at the limit", png_claiming(4096, 4096), "not a picture"}, // passes the size check, then fails whole
        {"png over the limit", png_claiming(30000, 30000), "image too large (30000x30000)"},
        {"png over the limit by area only", png_claiming(5000, 4000), "image too large (5000x4000)"},
        {"png wider than libpng takes", png_claiming(kLimit + 1, 1), "not a picture"},
        {"jpeg over the limit", jpeg_claiming(65000, 65000), "image too large (65000x65000)"},
        {"truncated png", png(3, 2).substr(0, 40), "not a picture"},
        {"truncated jpeg header", jpeg(5, 4).substr(0, 30), "not a picture"},
        {"empty", "", "not an image"},
        {"gif", "GIF89a\x02\x00\x02\x00\x80\x00\x00", "not an image"},
        {"bmp", "BM" + std::string(60, '\x01'), "not an image"},
        {"pgm", "P5\n2000 2000\n255\n\x01\x02", "not an image"},
        {"hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 8\n\x02\x02", "not an image"},
        {"psd", "8BPS\x00\x01" + std::string(40, '\0'), "not an image"},
        {"tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x20\0", 18) + std::string(16, '\x09'), "not an image"},
        {"text", "<html>", "not an image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = "stale";
        auto image = PictureDecoder::decode(c.bytes, kLimit, error);
        if (c.error.empty()) {
            ASSERT_TRUE(image) << error;
            EXPECT_EQ(error, "");
            EXPECT_EQ(image->width, c.width);
            EXPECT_EQ(image->height, c.height);
            EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
        } else {
            EXPECT_FALSE(image);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(PictureDecoder, KeepsTheRowsAndChannelsOfAPng) {
    std::string rgba;
    for (int i = 0; i < 6; ++i)
        rgba += {static_cast<char>(40 * i), 7, static_cast<char>(255 - i), static_cast<char>(200)};
    std::string bytes;
    stbi_write_png_to_func(append, &bytes, 3, 2, 4, rgba.data(), 3 * 4);
    std::string error;
    auto image = PictureDecoder::decode(bytes, kLimit, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(std::string(image->rgba.begin(), image->rgba.end()), rgba);
}
