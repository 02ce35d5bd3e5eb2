/*
 * Runs HTTP requests on the browser's fetch and reports each result later through the main queue.
 * A request's data lives in a heap object that travels with the fetch as its user data; the
 * completion callback takes it back, turns status and bytes into a response and posts the caller's
 * callback. A shared flag, watched weakly by each request, tells at that point whether the WebHttp
 * still exists.
 */
#include "platform/web/WebHttp.h"

#include <cstring>
#include <random>

#include <emscripten/fetch.h>

#include "platform/Log.h"
#include "platform/MultipartForm.h"
#include "platform/desktop/PictureDecoder.h"

namespace eng {

// Holds its own copy of the options and a plain pointer to the queue, so a fetch that ends late
// never touches the WebHttp; the queue must outlive it.
struct WebHttp::Request {
    MainQueue* queue;
    std::weak_ptr<bool> alive;
    WebHttpOptions options;
    std::string body; // the request's body, alive until the fetch is done
    std::string content_type;
    bool decode_image = false;
    Done done;
};

namespace {

void finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<WebHttp::Request> r(static_cast<WebHttp::Request*>(fetch->userData));
    const long status = fetch->status;
    std::string body;
    if (fetch->data && fetch->numBytes > 0)
        body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    // Closing frees the fetched bytes, so they are copied out first.
    emscripten_fetch_close(fetch);
    HttpResponse response = WebHttp::response_of(status, std::move(body), r->decode_image, r->options);
    MainQueue* queue = r->queue;
    queue->post([r = std::shared_ptr<WebHttp::Request>(std::move(r)), response = std::move(response)] {
        // Tested when the task runs, not when it is posted: the destructor may come in between.
        if (!r->alive.expired() && r->done)
            r->done(response);
    });
}

} // namespace

WebHttp::WebHttp(MainQueue& queue, WebHttpOptions options) : queue_(queue), options_(options) {}

WebHttp::~WebHttp() {
    alive_.reset();
}

HttpResponse WebHttp::response_of(long status, std::string body, bool decode_image, const WebHttpOptions& options) {
    HttpResponse response;
    response.status = status;
    if (status == 0) {
        response.error = "no answer (network error or refused by the browser)";
        return response;
    }
    // A body of exactly max_body passes: with 10485760, one byte more gives an error and an empty
    // body.
    if (body.size() > options.max_body) {
        response.error = "body larger than " + std::to_string(options.max_body) + " bytes";
        return response;
    }
    response.body = std::move(body);
    // The body is kept beside the error, but no picture is decoded from it.
    if (status >= 400) {
        response.error = "HTTP " + std::to_string(status);
        return response;
    }
    if (decode_image) {
        std::string why;
        response.image = PictureDecoder::decode(response.body, options.max_image_pixels, why);
        if (!response.image)
            response.error = why;
    }
    return response;
}

void WebHttp::get(const std::string& url, bool decode_image, Done done) {
    start("GET", url, {}, {}, decode_image, std::move(done));
}

void WebHttp::post_form(const std::string& url, const std::vector<FormField>& fields, Done done) {
    static std::mt19937 rng{std::random_device{}()};
    MultipartForm form = MultipartForm::build(fields, [] { return std::uniform_int_distribution<int>(0, 15)(rng); });
    start("POST", url, std::move(form.body), form.content_type(), false, std::move(done));
}

void WebHttp::start(const std::string& method, const std::string& url, std::string body, std::string content_type,
                    bool decode_image, Done done) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        // Posted, so that the callback does not run inside the caller's own call.
        queue_.post([done = std::move(done)] {
            HttpResponse response;
            response.error = "bad address (expected http:// or https://)";
            done(response);
        });
        return;
    }
    auto* r =
        new Request{&queue_, alive_, options_, std::move(body), std::move(content_type), decode_image, std::move(done)};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, method.c_str(), sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = options_.timeout_ms;
    attr.onsuccess = finished;
    // Both outcomes share one handler; the status tells them apart.
    attr.onerror = finished;
    attr.userData = r;
    const char* headers[] = {"Content-Type", r->content_type.c_str(), nullptr};
    if (!r->content_type.empty())
        attr.requestHeaders = headers;
    // Points into the Request's own string, which stays put until the fetch ends.
    if (!r->body.empty()) {
        attr.requestData = r->body.data();
        attr.requestDataSize = r->body.size();
    }
    emscripten_fetch(&attr, url.c_str());
}

} // namespace eng
