#pragma once
#include <string>
#include <string_view>

namespace eng {

// Percent-encoding of a URL's query value or path segment: RFC 3986's unreserved characters are kept, every other
// byte becomes %XX.
std::string percent_encode(std::string_view text);
// The reverse, as a form or query writes it: '+' is a space, %XX a byte; a '%' without two hex digits stays.
std::string percent_decode(std::string_view text);

} // namespace eng
