#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/Http.h"
#include "platform/MainQueue.h"

namespace eng {

// Limits of BeastHttp; tests shorten them.
struct BeastHttpOptions {
    long connect_timeout_ms = 10000;         // name lookup, TCP and TLS handshake of one connection
    long timeout_ms = 30000;                 // the whole request, redirects included
    std::size_t max_body = 10 * 1024 * 1024; // a longer body is an error
    long max_redirects = 5;
    long max_image_pixels = 16 * 1024 * 1024; // a larger picture is refused before it is decoded
    int max_pictures = 4;                     // picture downloads under way at once
    std::size_t max_waiting_pictures = 512;   // pictures queued behind them; more are refused
    long max_connections = 8;                 // open and kept connections together
    // Pictures decoded lately are handed out again for a while instead of fetched and decoded anew: a table
    // shows the same few avatars over and over. 0 bytes keeps none.
    std::size_t recent_picture_bytes = 4 * 1024 * 1024;
    long recent_picture_ms = 30000;
    std::string ca_file; // extra trusted certificates (PEM), beside the system's
};

// HTTP/1.1 and HTTPS on Boost.Beast, on one worker thread of its own; pictures are decoded there too. Connections
// are kept and reused per scheme, host and port. The TLS library is set up on the first https request only.
// Completions run on the main thread through the queue; none runs after the destructor.
class BeastHttp : public Http {
public:
    explicit BeastHttp(MainQueue& queue, BeastHttpOptions options = {});
    // Stops the worker promptly; requests under way and completions not yet run are dropped.
    ~BeastHttp() override;
    BeastHttp(const BeastHttp&) = delete;
    BeastHttp& operator=(const BeastHttp&) = delete;

    void get(const std::string& url, bool decode_image, Done done) override;
    void post_form(const std::string& url, const std::vector<FormField>& fields, Done done) override;

private:
    class Impl; // keeps Boost out of this header
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
