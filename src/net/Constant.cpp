/*
 * Builds full picture addresses from the host part of the discovery base address.
 */
#include "net/Constant.h"

#include "platform/Services.h"
#include "platform/World.h"

std::string Constant::PictureBase() {
    std::string base = eng::world().services().server_base;
    // scheme://host:port, without any path.
    const auto scheme_end = base.find("://");
    const auto path_start = base.find('/', scheme_end == std::string::npos ? 0 : scheme_end + 3);
    if (path_start != std::string::npos)
        base.resize(path_start);
    return base;
}

std::string Constant::CheckURLConnection(const std::string& userURL) {
    if (userURL.find("https") != std::string::npos)
        return userURL;
    return PictureBase() + userURL;
}
