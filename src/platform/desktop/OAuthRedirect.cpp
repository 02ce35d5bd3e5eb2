#include "platform/desktop/OAuthRedirect.h"

#include "platform/PercentEncoding.h"

namespace eng::OAuthRedirect {

std::string base64url(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    unsigned value = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        value = (value << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(value >> bits) & 0x3F];
        }
    }
    if (bits > 0)
        out += kAlphabet[(value << (6 - bits)) & 0x3F];
    return out;
}

std::map<std::string, std::string> parse_query(std::string_view query) {
    std::map<std::string, std::string> out;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty())
            continue;
        const size_t eq = pair.find('=');
        const std::string name = percent_decode(pair.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1));
        out.emplace(name, value);
    }
    return out;
}

std::optional<std::string> request_target(std::string_view request) {
    const size_t eol = request.find("\r\n");
    if (eol == std::string_view::npos)
        return std::nullopt;
    const std::string_view line = request.substr(0, eol);
    if (line.substr(0, 4) != "GET ")
        return std::nullopt;
    const size_t sp = line.find(' ', 4);
    if (sp == std::string_view::npos || line.substr(sp + 1, 5) != "HTTP/")
        return std::nullopt;
    return std::string(line.substr(4, sp - 4));
}

bool state_matches(const std::map<std::string, std::string>& query, const std::string& state) {
    const auto got = query.find("state");
    // Constant time: the state stands in for a secret of this one log-in.
    if (state.empty() || got == query.end() || got->second.size() != state.size())
        return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < state.size(); ++i)
        differ |= static_cast<unsigned char>(got->second[i] ^ state[i]);
    return differ == 0;
}

Verdict judge(const std::map<std::string, std::string>& query, const std::string& state) {
    if (!state_matches(query, state))
        return {Outcome::Error, {}, "the redirect's state does not match"};
    if (const auto e = query.find("error"); e != query.end()) {
        if (e->second == "access_denied")
            return {Outcome::Cancelled, {}, "the dialog was cancelled"};
        return {Outcome::Error, {}, "the dialog reported an error"};
    }
    const auto code = query.find("code");
    if (code == query.end() || code->second.empty())
        return {Outcome::Error, {}, "the redirect carries no code"};
    return {Outcome::Approved, code->second, {}};
}

} // namespace eng::OAuthRedirect
