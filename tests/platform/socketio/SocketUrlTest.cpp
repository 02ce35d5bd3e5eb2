/*
 * Checks how a server address is split into the parts a connection needs: whether it is secure,
 * the host, the port and the request path, plus a normalised text for logs. Parsing gives an empty
 * result for an address that cannot be used, so a caller has to test it before reading a member.
 * Both tests walk a table, one of accepted addresses and one of refused ones.
 */
#include "platform/socketio/SocketUrl.h"

#include <gtest/gtest.h>

namespace {

using eng::SocketUrl;

TEST(SocketUrl, TakesTheFourSchemesWithTheirDefaultPorts) {
    struct Case {
        const char* text;
        bool secure;
        const char* host;
        const char* port;
        const char* path;
        const char* log_text;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8001", false, "127.0.0.1", "8001", "", "ws://127.0.0.1:8001"},
        {"ws://game.example", false, "game.example", "80", "", "ws://game.example:80"},
        {"HTTPS://game.example", true, "game.example", "443", "", "wss://game.example:443"},
        {"wss://game.example:9443/", true, "game.example", "9443", "/", "wss://game.example:9443"},
        {"http://[::1]:8001", false, "::1", "8001", "", "ws://[::1]:8001"},
        {"wss://[2001:db8::7]", true, "2001:db8::7", "443", "", "wss://[2001:db8::7]:443"},
        {"http://h:1/a/b?x=1&y=2#top", false, "h", "1", "/a/b?x=1&y=2", "ws://h:1"},
        {"http://h:65535?q", false, "h", "65535", "?q", "ws://h:65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto u = SocketUrl::parse(c.text);
        // Stops the test before the result is dereferenced below, which would be undefined for an
        // empty one.
        ASSERT_TRUE(u);
        EXPECT_EQ(u->secure, c.secure);
        EXPECT_EQ(u->host, c.host);
        EXPECT_EQ(u->port, c.port);
        EXPECT_EQ(u->path, c.path);
        EXPECT_EQ(u->text, c.log_text);
    }
}

TEST(SocketUrl, RefusesWhatItCannotConnectTo) {
    for (const char* text : {
             "",                         // nothing
             "127.0.0.1:8001",           // no scheme
             "ftp://127.0.0.1:21",       // not a socket scheme
             "http://",                  // no host
             "http://:8001",             // no host
             "http://user:pw@host:8001", // credentials
             "http://user@host",         // credentials
             "http://host:0",            // below the port range
             "http://host:65536",        // above it
             "http://host:99999",        // above it
             "http://host:123456",       // too long
             "http://host:",             // an empty port
             "http://host:80a",          // not a number
             "http://host:-1",           // not a number
             "http://[::1",              // an open bracket
             "http://[]:80",             // an empty IPv6 host
             "http://[::1]x:80",         // junk after the bracket
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SocketUrl::parse(text));
    }
}

} // namespace
