#include "platform/tape/TapeWriter.h"

#include <array>
#include <cstdio>

#include "platform/Http.h"
#include "platform/JsonText.h"
#include "platform/Log.h"

namespace eng {
namespace {
// Members that carry a credential: an access token, an authorization code or its verifier.
constexpr std::array<std::string_view, 5> kSecrets{"access_token", "fb_token", "token", "code", "code_verifier"};

std::string time_text(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    return buf;
}
} // namespace

TapeWriter::~TapeWriter() {
    flush();
    if (file_)
        std::fclose(file_);
}

bool TapeWriter::open(const std::string& path, Json header) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_)
        return false;
    Json first{{"tape", "kalvo-tenri"}, {"version", kVersion}};
    for (auto& [key, value] : header.items())
        first[key] = value;
    line(redacted(std::move(first)).dump());
    flush();
    return true;
}

double TapeWriter::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void TapeWriter::line(std::string text) {
    pending_ += text;
    pending_ += '\n';
}

void TapeWriter::received(const std::string& event, const JsonText& data) {
    // The data is checked JSON as it came: written as it is, not re-serialised, unless it holds a secret.
    std::string text = data.text();
    for (auto s : kSecrets)
        if (text.find("\"" + std::string(s) + "\"") != std::string::npos) {
            text = redacted(data.tree()).dump();
            break;
        }
    line(R"({"t":)" + time_text(now()) + R"(,"in":)" + Json(event).dump() + R"(,"data":)" + text + "}");
}

void TapeWriter::sent(const std::string& event, const Json& argument) {
    line(R"({"t":)" + time_text(now()) + R"(,"out":)" + Json(event).dump() + R"(,"data":)" + redacted(argument).dump() +
         "}");
}

void TapeWriter::answered(const std::string& method, const std::string& url, const HttpResponse& response) {
    Json entry = Json::object();
    entry["http"] = method;
    entry["url"] = url;
    entry["status"] = response.status;
    if (!response.error.empty())
        entry["error"] = response.error;
    entry["body"] = response.body;
    line(R"({"t":)" + time_text(now()) + "," + entry.dump().substr(1));
}

void TapeWriter::acted(const Json& act) {
    line(R"({"t":)" + time_text(now()) + "," + act.dump().substr(1));
}

void TapeWriter::final_state(const Json& state) {
    line(R"({"t":)" + time_text(now()) + R"(,"state":)" + redacted(state).dump() + "}");
}

void TapeWriter::flush() {
    if (!file_ || pending_.empty())
        return;
    if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size() || std::fflush(file_) != 0)
        Log::write("record: the recording could not be written");
    pending_.clear();
}

bool TapeWriter::is_secret(std::string_view member) {
    for (auto s : kSecrets)
        if (member == s)
            return true;
    return false;
}

Json TapeWriter::redacted(Json value) {
    if (value.is_object()) {
        for (auto& [key, member] : value.items())
            member = is_secret(key) ? Json("<redacted>") : redacted(std::move(member));
    } else if (value.is_array()) {
        for (auto& element : value)
            element = redacted(std::move(element));
    }
    return value;
}

} // namespace eng
