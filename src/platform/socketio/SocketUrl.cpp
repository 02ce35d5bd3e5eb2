/*
 * Splits a server address from left to right into scheme, host, port and path, and gives up with
 * nullopt at the first part that does not fit. The port is filled in from the scheme when the
 * address has none, and text is put together again from the parsed parts, without path or query.
 * refusal() words the log line for an address that failed.
 */
#include "platform/socketio/SocketUrl.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace eng {

std::optional<SocketUrl> SocketUrl::parse(const std::string& text) {
    std::string_view s = text;
    auto scheme_end = s.find("://");
    if (scheme_end == std::string_view::npos)
        return std::nullopt;
    std::string scheme(s.substr(0, scheme_end));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    SocketUrl u;
    if (scheme == "https" || scheme == "wss")
        u.secure = true;
    else if (scheme != "http" && scheme != "ws")
        return std::nullopt;
    s.remove_prefix(scheme_end + 3);
    const auto authority_end = s.find_first_of("/?#");
    std::string_view authority = s.substr(0, authority_end);
    // Keeps the query and cuts the fragment: "/a?b=1#c" gives "/a?b=1". Without a '#' the count is
    // huge, and substr() stops at the end.
    if (authority_end != std::string_view::npos)
        u.path = std::string(s.substr(authority_end, s.find('#', authority_end) - authority_end));
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt;
    std::string_view rest;
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        u.host = std::string(authority.substr(1, close - 1));
        rest = authority.substr(close + 1);
    } else {
        auto colon = authority.find(':');
        u.host = std::string(authority.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
    }
    if (u.host.empty())
        return std::nullopt;
    if (rest.empty()) {
        u.port = u.secure ? "443" : "80";
    } else {
        // Allows a colon and one to five characters. With the digit test below, that keeps the
        // number within 99999, so std::stoi() can neither throw nor overflow.
        if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6)
            return std::nullopt;
        u.port = std::string(rest.substr(1));
        if (!std::all_of(u.port.begin(), u.port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        const int port = std::stoi(u.port);
        if (port < 1 || port > 65535)
            return std::nullopt;
    }
    std::string host = u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host;
    u.text = std::string(u.secure ? "wss://" : "ws://") + host + ":" + u.port;
    return u;
}

std::string SocketUrl::refusal(const std::string& text) {
    return "bad server address" + (text.find('@') == std::string::npos ? ": " + text : std::string()) +
           " (expected scheme://host:port)";
}

} // namespace eng
