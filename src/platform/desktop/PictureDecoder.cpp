#include "platform/desktop/PictureDecoder.h"

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace eng {
namespace {

bool is_png(std::string_view b) {
    return b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool is_jpeg(std::string_view b) {
    return b.size() >= 3 && std::memcmp(b.data(), "\xff\xd8\xff", 3) == 0;
}

std::string too_large(long long w, long long h) {
    return "image too large (" + std::to_string(w) + "x" + std::to_string(h) + ")";
}

bool within(long long w, long long h, long max_pixels) {
    return w > 0 && h > 0 && w <= max_pixels && h <= max_pixels && w * h <= max_pixels;
}

std::shared_ptr<ImageData> decode_png(std::string_view bytes, long max_pixels, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("not a picture: ") + image.message;
        png_image_free(&image);
        return nullptr;
    }
    if (!within(image.width, image.height, max_pixels)) {
        error = too_large(image.width, image.height);
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    auto out = std::make_shared<ImageData>();
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        error = std::string("not a picture: ") + image.message;
        png_image_free(&image);
        return nullptr;
    }
    png_image_free(&image);
    return out;
}

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to the decode below.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpeg_fail(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    e->mgr.format_message(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Called by libjpeg as it goes (each scan read, each row band): the way its documentation gives to stop a picture
// of endless scans. Its fields outlive the jump, so it holds no object with a destructor.
struct JpegProgress {
    jpeg_progress_mgr mgr;
    JpegError* err;
    int max_scans;
    std::chrono::steady_clock::time_point deadline;
    long long max_ms;
};

void jpeg_watch(j_common_ptr cinfo) {
    auto* p = reinterpret_cast<JpegProgress*>(cinfo->progress);
    if (cinfo->is_decompressor) {
        const int scans = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
        if (scans > p->max_scans) {
            std::snprintf(p->err->message, sizeof p->err->message, "more than %d scans", p->max_scans);
            std::longjmp(p->err->jump, 1);
        }
    }
    if (std::chrono::steady_clock::now() > p->deadline) {
        std::snprintf(p->err->message, sizeof p->err->message, "decoding took longer than %lld ms", p->max_ms);
        std::longjmp(p->err->jump, 1);
    }
}

void jpeg_quiet(j_common_ptr, int) {} // warnings of a damaged picture are not worth a line each

// No object with a destructor lives in this frame between setjmp and a longjmp; what it fills is owned outside.
bool decode_jpeg_into(std::string_view bytes, long max_pixels, ImageData& out, JpegError& err, JpegProgress& watch) {
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_quiet;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    watch.mgr.progress_monitor = jpeg_watch;
    watch.err = &err;
    cinfo.progress = &watch.mgr;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    if (!within(cinfo.image_width, cinfo.image_height, max_pixels)) {
        std::snprintf(err.message, sizeof err.message, "%s", too_large(cinfo.image_width, cinfo.image_height).c_str());
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    // Sized before the first scan line; the vector is the caller's, so a jump back leaves nothing behind.
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rgba.data() + static_cast<std::size_t>(cinfo.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

std::shared_ptr<ImageData> decode_jpeg(std::string_view bytes, long max_pixels, std::string& error, int max_scans,
                                       std::chrono::milliseconds max_time) {
    auto out = std::make_shared<ImageData>();
    JpegError err;
    JpegProgress watch{};
    watch.max_scans = max_scans;
    watch.deadline = std::chrono::steady_clock::now() + max_time;
    watch.max_ms = static_cast<long long>(max_time.count());
    if (!decode_jpeg_into(bytes, max_pixels, *out, err, watch)) {
        const std::string why = err.message;
        error = why.rfind("image too large", 0) == 0 ? why : "not a picture: " + why;
        return nullptr;
    }
    return out;
}

} // namespace

std::shared_ptr<ImageData> PictureDecoder::decode(std::string_view bytes, long max_pixels, std::string& error,
                                                  int max_scans, std::chrono::milliseconds max_time) {
    error.clear();
    // A PNG's decode is bounded by its pixels (checked first) and its bytes: only JPEG needs watching.
    if (is_png(bytes))
        return decode_png(bytes, max_pixels, error);
    if (is_jpeg(bytes))
        return decode_jpeg(bytes, max_pixels, error, max_scans, max_time);
    error = "not an image (PNG and JPEG only)";
    return nullptr;
}

} // namespace eng
