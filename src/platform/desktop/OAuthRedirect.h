#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The pieces of an OAuth 2.0 log-in for a native app (RFC 8252, PKCE of RFC 7636) that need no network.
namespace OAuthRedirect {

// `bytes` random bytes (OpenSSL) in base64url without padding: a `state` or a PKCE verifier.
std::string random_token(int bytes);
// The S256 challenge of a verifier: base64url(SHA-256(verifier)), no padding.
std::string challenge(std::string_view verifier);
std::string base64url(std::string_view bytes);
// The members of a query ("a=1&b=x%20y"); a name given twice keeps the first.
std::map<std::string, std::string> parse_query(std::string_view query);

// The target of an HTTP request's first line when it is a GET ("GET /callback?x=1 HTTP/1.1" -> "/callback?x=1").
std::optional<std::string> request_target(std::string_view request);

enum class Outcome { Approved, Cancelled, Error };
struct Verdict {
    Outcome outcome = Outcome::Error;
    std::string code;   // Approved: the authorization code
    std::string reason; // Cancelled / Error: why, never a secret
};
// Whether the query carries `state` (compared in constant time); an empty `state` matches nothing.
bool state_matches(const std::map<std::string, std::string>& query, const std::string& state);
// What a redirect's query says, given the state that was sent: a wrong or missing state is an error whatever
// else it carries; an "error" member is a cancel ("access_denied") or an error; else a code is needed.
Verdict judge(const std::map<std::string, std::string>& query, const std::string& state);

} // namespace OAuthRedirect
} // namespace eng
