#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/Http.h"
#include "platform/MainQueue.h"

namespace eng {

// Limits of WebHttp, as the desktop HTTP has them.
struct WebHttpOptions {
    unsigned long timeout_ms = 30000;         // the whole request
    std::size_t max_body = 10 * 1024 * 1024;  // a longer body is an error
    long max_image_pixels = 16 * 1024 * 1024; // a larger picture is refused before it is decoded
};

// HTTP on the browser's fetch: GET (pictures decoded here, by the same decoder as on the desktop) and the
// multipart upload. The browser follows redirects and keeps connections. Completions run through the queue, in
// the frame; none runs after the destructor.
class WebHttp : public Http {
public:
    explicit WebHttp(MainQueue& queue, WebHttpOptions options = {});
    ~WebHttp() override;
    WebHttp(const WebHttp&) = delete;
    WebHttp& operator=(const WebHttp&) = delete;

    void get(const std::string& url, bool decode_image, Done done) override;
    void post_form(const std::string& url, const std::vector<FormField>& fields, Done done) override;

    // The answer of a finished fetch as the game takes it: an error for a failed one, a capped body, a picture.
    static HttpResponse response_of(long status, std::string body, bool decode_image, const WebHttpOptions& options);

    struct Request; // one fetch under way

private:
    void start(const std::string& method, const std::string& url, std::string body, std::string content_type,
               bool decode_image, Done done);

    MainQueue& queue_;
    WebHttpOptions options_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace eng
