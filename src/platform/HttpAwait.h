#pragma once
#include <string>

#include "platform/Http.h"
#include "platform/Routine.h"
#include "platform/Services.h"
#include "platform/World.h"

namespace eng {

// co_await http_get(url) inside a routine: resumes on the main thread with the response.
inline Await<HttpResponse> http_get(std::string url, bool decode_image = false) {
    return Await<HttpResponse>([url = std::move(url), decode_image](Await<HttpResponse>::Done done) {
        world().services().http->get(url, decode_image, std::move(done));
    });
}

} // namespace eng
