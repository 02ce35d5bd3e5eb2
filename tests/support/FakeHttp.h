/*
 * Looks up each URL in a table of functions and records what was asked. The route runs inside
 * get(), so it sees the state at the time of the request, but the callback is posted to the queue
 * and runs later. Form posts take the same path.
 */
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Http.h"
#include "platform/MainQueue.h"

// An HTTP double with routes. A request completes on the next frame, on the main thread, as the real one does.
class FakeHttp : public eng::Http {
public:
    explicit FakeHttp(eng::MainQueue& queue) : queue_(queue) {}

    using Route = std::function<eng::HttpResponse(const std::string& url)>;
    // URLs match exactly, and a second route for the same URL replaces the first.
    void route(const std::string& url, Route r) { routes[url] = std::move(r); }
    void route_body(const std::string& url, const std::string& body) {
        routes[url] = [body](const std::string&) {
            eng::HttpResponse r;
            r.status = 200;
            r.body = body;
            return r;
        };
    }

    void get(const std::string& url, bool decode_image, Done done) override {
        requests.push_back(url);
        eng::HttpResponse r;
        auto it = routes.find(url);
        if (it != routes.end()) {
            r = it->second(url);
        } else {
            // A URL without a route acts like an unreachable server.
            r.status = 0;
            r.error = "connection refused";
        }
        // The body "PNG" yields a 2x2 opaque white picture: 4 pixels of 4 bytes make the 16. Other
        // bodies become an error, unless the route supplied an image itself.
        if (decode_image && r.ok() && !r.image) {
            if (r.body == "PNG") {
                r.image = std::make_shared<eng::ImageData>();
                r.image->width = r.image->height = 2;
                r.image->rgba.assign(16, 255);
            } else {
                r.error = "not an image";
            }
        }
        queue_.post([done = std::move(done), r] { done(r); });
    }
    void post_form(const std::string& url, const std::vector<eng::FormField>& fields, Done done) override {
        posts.push_back({url, fields});
        get(url, false, std::move(done));
        // get() has just added this URL to requests; removing it leaves the post listed in posts
        // alone.
        requests.pop_back();
    }

    std::map<std::string, Route> routes;
    std::vector<std::string> requests;
    std::vector<std::pair<std::string, std::vector<eng::FormField>>> posts;

private:
    eng::MainQueue& queue_;
};
