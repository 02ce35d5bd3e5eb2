#pragma once
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Json.h"

namespace eng {

struct HttpResponse;
class JsonText;

// A session's wire as JSON lines: a header line, then one entry a line with its time since the start ("t", in
// seconds). Lines are buffered and written once a frame. Secrets never reach the file, and the device and account
// ids are written as stand-ins (a replay uses them as they stand).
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

    // What stands in the file for the device id and the account id: either would sign the player in elsewhere.
    static constexpr const char* kDeviceStandIn = "recorded-device";
    static constexpr const char* kAccountStandIn = "recorded-account";

private:
    double now() const;
    void line(std::string text);
    // The sign-in answer names the account id: from then on it is written as its stand-in.
    void learn_account(const JsonText& data);

    // Identifiers and their stand-ins, replaced wherever they occur in a line.
    std::vector<std::pair<std::string, std::string>> stand_ins_;

    std::FILE* file_ = nullptr;
    std::string pending_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace eng
