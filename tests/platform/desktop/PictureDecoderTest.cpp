/*
 * Checks which pictures the decoder takes and the reason it gives for the ones it refuses: wrong
 * format, damage, too many pixels, too many scans or too much time. The pictures are built in
 * memory, and small files with patched headers claim huge sizes, so the size check can be tested
 * without large data. In the case tables an expected error is a part of the message, and an empty
 * one means that the picture must decode.
 */
#include "platform/desktop/PictureDecoder.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <stb_image_write.h>
#include <zlib.h>

using eng::PictureDecoder;

namespace {

// A number of pixels, 16,777,216, which is exactly 4096 x 4096. 5000 x 4000 is 20,000,000 and so
// over it, though 4000 alone is below 4096.
constexpr long kLimit = 16L * 1024 * 1024;

// The stb writers may hand over their output in several pieces, so each call appends to the string
// behind out.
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

// Writes big-endian, as PNG stores its numbers: 30000 is 0x7530 and becomes the bytes 00 00 75 30.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A small PNG whose header claims another size, with a valid header checksum.
std::string png_claiming(std::uint32_t w, std::uint32_t h) {
    // The 8-byte signature and the header chunk's length and type come first, so the width is at
    // 16 and the height at 20. The checksum at 29 covers the type and 13 data bytes, 17 in all
    // from offset 12. It must be computed after both sizes are written, or the file would fail for
    // its checksum instead of its size.
    std::string s = png(1, 1);
    put32(s, 16, w);
    put32(s, 20, h);
    put32(s, 29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data() + 12), 17)));
    return s;
}

// The same size claim in a JPEG's frame header.
std::string jpeg_claiming(std::uint16_t w, std::uint16_t h) {
    std::string s = jpeg(8, 8);
    // After the two marker bytes come a 2-byte length and one byte of precision, so the sizes
    // start at offset 5. The height comes before the width, the other way round from PNG, each as
    // two bytes with the high one first.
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
    // The PNG cut at 40 bytes keeps its whole header, which ends at 33, so its size can be read
    // and the damage comes later. The tga header begins with a zero byte, so its length of 18 is
    // given; otherwise the string would end before it began.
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
        // Starts out filled so that the success branch can prove that decode clears an old
        // message.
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
    // Red and blue change with each pixel, and green and alpha have values of their own, so
    // swapped rows or channels would show. Pixel 3, the first of the second row, is 120, 7, 252,
    // 200. PNG is lossless, so the bytes can be compared exactly.
    for (int i = 0; i < 6; ++i)
        rgba += {static_cast<char>(40 * i), 7, static_cast<char>(255 - i), static_cast<char>(200)};
    std::string bytes;
    stbi_write_png_to_func(append, &bytes, 3, 2, 4, rgba.data(), 3 * 4);
    std::string error;
    auto image = PictureDecoder::decode(bytes, kLimit, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(std::string(image->rgba.begin(), image->rgba.end()), rgba);
}

namespace {

// A progressive JPEG of `w` x `h`: one DC scan, then each component's AC coefficients one a scan when `many`
// (190 scans in all, each one legal), else libjpeg's own script of ten.
std::string progressive_jpeg(int w, int h, bool many) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // With a null buffer libjpeg allocates the output itself and may move it as it grows. The
    // pointer and size are final only after jpeg_finish_compress, and the buffer is then ours to
    // free.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buf, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and resets the scan script, so the script has to be
    // chosen after it.
    jpeg_set_defaults(&cinfo);
    std::vector<jpeg_scan_info> script;
    if (many) {
        // A progressive scan of AC coefficients may hold only one component, while the DC scan can
        // hold all three. That gives 1 + 3 * 63 = 190 scans.
        script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
        for (int c = 0; c < 3; ++c)
            for (int k = 1; k < 64; ++k)
                script.push_back({1, {c, 0, 0, 0}, k, k, 0, 0});
        // libjpeg keeps this pointer and doesn't copy the script, so the vector is declared
        // outside the branch and must not change until compression is finished.
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    } else {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < w * 3; ++x)
            row[x] = static_cast<unsigned char>((x * 7 + cinfo.next_scanline * 3) & 0xff);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<char*>(buf), size);
    std::free(buf);
    return out;
}

} // namespace

TEST(PictureDecoder, AProgressiveJpegIsRefusedPastItsScansOrItsTime) {
    using namespace std::chrono_literals;
    // With 190 scans the second picture is over the default limit of 100 but under the 200 that
    // one case allows, so the same bytes are refused and then decoded.
    const std::string ten = progressive_jpeg(64, 48, false), endless = progressive_jpeg(64, 48, true);
    struct Limits {
        const char* name;
        // The last case binds this to a temporary, which lives as long as the table because the
        // table is brace-initialized.
        const std::string& bytes;
        int scans;
        std::chrono::milliseconds time;
        std::string error; // empty: decoded
    } cases[] = {
        {"libjpeg's own progression", ten, PictureDecoder::kMaxScans, PictureDecoder::kMaxTime, ""},
        {"a scan for each coefficient", endless, PictureDecoder::kMaxScans, PictureDecoder::kMaxTime,
         "more than 100 scans"},
        {"the same under a higher limit", endless, 200, PictureDecoder::kMaxTime, ""},
        {"no time at all", ten, PictureDecoder::kMaxScans, 0ms, "decoding took longer than 0 ms"},
        {"a baseline picture has no time either", jpeg(64, 48), PictureDecoder::kMaxScans, 0ms, "took longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto image = PictureDecoder::decode(c.bytes, kLimit, error, c.scans, c.time);
        if (c.error.empty()) {
            ASSERT_TRUE(image) << error;
            EXPECT_EQ(image->width, 64);
            EXPECT_EQ(image->height, 48);
        } else {
            EXPECT_FALSE(image);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    // The default limits hold for every caller, the network's pictures among them.
    std::string error;
    EXPECT_FALSE(PictureDecoder::decode(endless, kLimit, error));
    EXPECT_NE(error.find("scans"), std::string::npos) << error;
}
