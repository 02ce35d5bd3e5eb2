#pragma once
#include <string>

class Constant {
public:
    // A picture address from the server as a full URL: unchanged when it contains "https", otherwise the picture
    // host base (no trailing "/") followed by the address.
    static std::string CheckURLConnection(const std::string& userURL);
    // The picture host base: scheme, host and port of the discovery base address.
    static std::string PictureBase();
};
