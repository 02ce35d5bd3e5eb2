#pragma once
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace eng {

struct HttpResponse;
class JsonText;

// A session's wire as JSON lines: a header line, then one entry a line with its time since the start ("t", in
// seconds). Lines are buffered and written once a frame. Secrets never reach the file.
class TapeWriter {
public:
    static constexpr int kVersion = 1;

    TapeWriter() = default;
    ~TapeWriter();
    TapeWriter(const TapeWriter&) = delete;
    TapeWriter& operator=(const TapeWriter&) = delete;

    // Creates the file and writes the header; false when it cannot be written.
    bool open(const std::string& path, Json header);

    void received(const std::string& event, const JsonText& data);
    void sent(const std::string& event, const Json& argument);
    void answered(const std::string& method, const std::string& url, const HttpResponse& response);
    void acted(const Json& act);
    void final_state(const Json& state);
    void flush();

    // A copy of `value` with every secret member's value replaced by "<redacted>", at any depth.
    static Json redacted(Json value);
    static bool is_secret(std::string_view member);

private:
    double now() const;
    void line(std::string text);

    std::FILE* file_ = nullptr;
    std::string pending_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace eng
