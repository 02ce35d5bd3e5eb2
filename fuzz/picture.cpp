// Pictures off the network: any bytes decode to a picture within the limit or to a reason, never to a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/desktop/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr long kLimit = 1024 * 1024; // smaller than the client's, so that a run stays fast
    std::string error;
    auto image =
        eng::PictureDecoder::decode(std::string_view(reinterpret_cast<const char*>(data), size), kLimit, error);
    if (image) {
        const long long pixels = static_cast<long long>(image->width) * image->height;
        if (!error.empty() || pixels <= 0 || pixels > kLimit ||
            image->rgba.size() != static_cast<std::size_t>(pixels) * 4)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
