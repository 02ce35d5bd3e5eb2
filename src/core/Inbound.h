#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Json.h"
#include "platform/JsonText.h"

// The one reader of values in messages from the server (and the discovery answer). A value is taken as its JSON
// text (strings decoded), stripped of the trim set at both ends, then used as text or parsed. A missing member or a
// failed parse throws InboundError, which stops the handler; the dispatcher logs it and goes on.
class InboundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Inbound {

// A member by path: names separated by '.', a number steps into an array ("ads.2.name").
const eng::Json& member(const eng::Json& root, std::string_view path);
bool has(const eng::Json& root, std::string_view path);
// The trimmed JSON text of a value.
std::string text_of(const eng::Json& value);
std::string text(const eng::Json& root, std::string_view path);
// A 32-bit signed decimal integer; out of range, a fraction or anything else is a failure.
int integer(const eng::Json& root, std::string_view path);
// "true" or "false" in any letter case.
bool boolean(const eng::Json& root, std::string_view path);
int parse_integer(const std::string& text, std::string_view what);
bool parse_boolean(const std::string& text, std::string_view what);
// The elements of an array member (a missing member or a non-array is a failure).
const eng::Json& array(const eng::Json& root, std::string_view path);

// The same on a message as received. A member reached through objects only, whose value is a string, a plain
// whole number, true, false or null, is read off the text, and so is a member's absence; anything else is read
// from the tree, built then. The results are those of the tree in every case.
bool has(const eng::JsonText& root, std::string_view path);
std::string text(const eng::JsonText& root, std::string_view path);
int integer(const eng::JsonText& root, std::string_view path);
bool boolean(const eng::JsonText& root, std::string_view path);
const eng::Json& member(const eng::JsonText& root, std::string_view path);
const eng::Json& array(const eng::JsonText& root, std::string_view path);

} // namespace Inbound
