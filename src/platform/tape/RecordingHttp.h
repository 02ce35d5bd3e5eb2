#pragma once
#include "platform/Http.h"

namespace eng {

class TapeWriter;

// HTTP as the game sees it, with the answers the game acts on (discovery and the picture upload) written to a
// recording. Pictures and the Facebook service's requests are left out: the first are large and not needed to
// play a session back, the second carry credentials.
class RecordingHttp : public Http {
public:
    RecordingHttp(Http& inner, TapeWriter& tape) : inner_(inner), tape_(tape) {}

    void get(const std::string& url, bool decode_image, Done done) override;
    void post_form(const std::string& url, const std::vector<FormField>& fields, Done done) override;

    static bool worth_recording(const std::string& url);

private:
    Http& inner_;
    TapeWriter& tape_;
};

} // namespace eng
