#pragma once
#include <vector>

#include "platform/Http.h"

namespace eng {

class MainQueue;
struct TapeEntry;

// HTTP of a replay: each request is answered with the next unused recorded answer to the same method and
// address; anything else (pictures among them) fails as an unreachable host would.
class ReplayHttp : public Http {
public:
    ReplayHttp(MainQueue& queue, const std::vector<TapeEntry>& entries);

    void get(const std::string& url, bool decode_image, Done done) override;
    void post_form(const std::string& url, const std::vector<FormField>& fields, Done done) override;

private:
    void answer(const std::string& method, const std::string& url, Done done);

    MainQueue& queue_;
    std::vector<const TapeEntry*> answers_;
};

} // namespace eng
