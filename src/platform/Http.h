#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A decoded picture, 8-bit RGBA rows top to bottom.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct HttpResponse {
    long status = 0;                  // HTTP status, 0 when no answer came
    std::string error;                // empty on success; transport error or "HTTP <status>"
    std::string body;                 // body text (capped)
    std::shared_ptr<ImageData> image; // set when an image was asked for and the body decoded as one
    bool ok() const { return error.empty(); }
};

struct FormField {
    std::string name;
    std::string value;        // text value, or the file's bytes when filename is set
    std::string filename;     // non-empty: sent as a file part
    std::string content_type; // for file parts
};

// HTTP as the game uses it. Calls on the main thread; completions run on the main thread.
class Http {
public:
    using Done = std::function<void(const HttpResponse&)>;
    virtual ~Http() = default;
    // decode_image: also decode the body as a picture (off the main thread).
    virtual void get(const std::string& url, bool decode_image, Done done) = 0;
    virtual void post_form(const std::string& url, const std::vector<FormField>& fields, Done done) = 0;
};

} // namespace eng
