#include "platform/tape/TapeWriter.h"

#include <array>
#include <cstdio>

#include "platform/Http.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Secrets.h"

namespace eng {
namespace {
// Milliseconds, finer than the 1/60 s frame of a replay: 1.23456 becomes "1.235".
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
    // The caller's members are put in second, so one named "tape" or "version" would replace the
    // value set here, and Tape::read checks both.
    Json first{{"tape", "kalvo-tenri"}, {"version", kVersion}};
    for (auto& [key, value] : header.items())
        first[key] = value;
    // Registered before the first line is made, so the id is swapped from the header on. An empty
    // id must stay out: line would find it at any position and never come to an end.
    if (auto id = first.find("device_id"); id != first.end() && id->is_string() && !id->get<std::string>().empty()) {
        stand_ins_.emplace_back(id->get<std::string>(), kDeviceStandIn);
        *id = kDeviceStandIn;
    }
    line(json_text(Secrets::redacted(std::move(first))));
    flush();
    return true;
}

double TapeWriter::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void TapeWriter::line(std::string text) {
    for (const auto& [id, stand_in] : stand_ins_)
        for (size_t at = text.find(id); at != std::string::npos; at = text.find(id, at + stand_in.size()))
            text.replace(at, id.size(), stand_in);
    pending_ += text;
    pending_ += '\n';
}

void TapeWriter::received(const std::string& event, const JsonText& data) {
    // The data is checked JSON as it came: written as it is, not re-serialised, unless it holds a secret.
    if (event == "res")
        learn_account(data);
    std::string text = Secrets::mentioned_in(data.text()) ? json_text(Secrets::redacted(data.tree())) : data.text();
    line(R"({"t":)" + time_text(now()) + R"(,"in":)" + json_text(Json(event)) + R"(,"data":)" + text + "}");
}

void TapeWriter::sent(const std::string& event, const Json& argument) {
    line(R"({"t":)" + time_text(now()) + R"(,"out":)" + json_text(Json(event)) + R"(,"data":)" +
         json_text(Secrets::redacted(argument)) + "}");
}

void TapeWriter::answered(const std::string& method, const std::string& url, const HttpResponse& response) {
    Json entry = Json::object();
    entry["http"] = method;
    entry["url"] = url;
    entry["status"] = response.status;
    if (!response.error.empty())
        entry["error"] = response.error;
    entry["body"] = response.body;
    // substr(1) drops the opening brace so that the time can go in front: {"a":1} becomes
    // {"t":1.250,"a":1}.
    line(R"({"t":)" + time_text(now()) + "," + json_text(entry).substr(1));
}

// The act must be an object with at least one member, as the comma after the time needs something
// to follow it.
void TapeWriter::acted(const Json& act) {
    line(R"({"t":)" + time_text(now()) + "," + json_text(act).substr(1));
}

void TapeWriter::final_state(const Json& state) {
    line(R"({"t":)" + time_text(now()) + R"(,"state":)" + json_text(Secrets::redacted(state)) + "}");
}

void TapeWriter::flush() {
    if (!file_ || pending_.empty())
        return;
    if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size() || std::fflush(file_) != 0)
        Log::write("record: the recording could not be written");
    // Emptied after a failed write too: those lines are dropped, not tried again.
    pending_.clear();
}

void TapeWriter::learn_account(const JsonText& data) {
    // member_text gives the value as raw JSON, so the codes are compared with their quotes on. The
    // tree is asked for only once a code matches.
    const auto code = data.member_text("en");
    if (!code || (*code != "\"GSP\"" && *code != "\"TPSP\""))
        return;
    const Json& tree = data.tree();
    const auto account = tree.find("data");
    if (account == tree.end() || !account->is_object())
        return;
    const auto id = account->find("_id");
    // Too short an id would stand in for pieces of other values.
    if (id == account->end() || !id->is_string() || id->get<std::string>().size() < 8)
        return;
    int accounts = 0;
    for (const auto& known : stand_ins_) {
        if (known.first == id->get<std::string>())
            return;
        accounts += known.second.rfind(kAccountStandIn, 0) == 0;
    }
    // A second account of the session gets a stand-in of its own, so that a replay tells them apart.
    std::string stand_in = kAccountStandIn;
    if (accounts > 0)
        stand_in += "-" + std::to_string(accounts + 1);
    stand_ins_.emplace_back(id->get<std::string>(), stand_in);
}

} // namespace eng
