#pragma once
#include <optional>
#include <string>

namespace eng {

// A server address as the socket takes it: scheme://host[:port][/path][?query]. http and ws are plain, https and
// wss are TLS. Credentials (user@) are refused: they would end up in log lines.
struct SocketUrl {
    bool secure = false;
    std::string host; // IPv6 without brackets
    std::string port; // 1-65535; 80 or 443 when the address gives none
    std::string path; // what follows the host and port, query included ("" when none); the Engine.IO path is fixed
    std::string text; // ws://host:port, for log lines

    static std::optional<SocketUrl> parse(const std::string& text);
    // The log line for an address parse() refused; one with credentials in it is not repeated.
    static std::string refusal(const std::string& text);
};

} // namespace eng
