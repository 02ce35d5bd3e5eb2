/*
 * Passes requests on to the inner Http and, for the addresses worth_recording accepts, wraps the
 * completion so that the answer goes to the tape before the caller sees it.
 */
#include "platform/tape/RecordingHttp.h"

#include "platform/tape/TapeWriter.h"

namespace eng {

bool RecordingHttp::worth_recording(const std::string& url) {
    // Without a '?' find gives npos, and substr(0, npos) keeps the whole address. Cutting the
    // query off keeps a parameter's text from causing a match.
    const auto query = url.find('?');
    const std::string path = url.substr(0, query);
    return path.find("/chooseServer/") != std::string::npos || path.ends_with("/upp");
}

void RecordingHttp::get(const std::string& url, bool decode_image, Done done) {
    if (decode_image || !worth_recording(url)) {
        inner_.get(url, decode_image, std::move(done));
        return;
    }
    inner_.get(url, false, [this, url, done = std::move(done)](const HttpResponse& r) {
        tape_.answered("GET", url, r);
        done(r);
    });
}

void RecordingHttp::post_form(const std::string& url, const std::vector<FormField>& fields, Done done) {
    if (!worth_recording(url)) {
        inner_.post_form(url, fields, std::move(done));
        return;
    }
    inner_.post_form(url, fields, [this, url, done = std::move(done)](const HttpResponse& r) {
        tape_.answered("POST", url, r);
        done(r);
    });
}

} // namespace eng
