/*
 * Checks the helpers behind the browser sign-in, which work on plain strings without a socket or a
 * browser. They make the challenge and the random tokens, take the target out of an HTTP request
 * and judge the redirect's query. A redirect counts only if its state equals the expected one,
 * whatever else it carries.
 */
#include "platform/desktop/OAuthRedirect.h"

#include <set>

#include <gtest/gtest.h>

using namespace eng::OAuthRedirect;

TEST(OAuthRedirect, TheS256ChallengeIsTheOneOfRfc7636) {
    EXPECT_EQ(challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(OAuthRedirect, RandomTokensAreUrlSafeAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        // 32 bytes are 256 bits; at 6 bits a character that makes 43 characters without padding.
        const std::string t = random_token(32);
        EXPECT_EQ(t.size(), 43u);
        EXPECT_EQ(t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(OAuthRedirect, TheRedirectIsJudgedByItsStateFirst) {
    struct Case {
        const char* query;
        Outcome outcome;
        const char* code;
    };
    // The state must match whole, so S fails against S1. Of repeated keys the first counts: the
    // last case keeps code first and state S1, and ignores S2.
    const Case cases[] = {
        {"code=abc&state=S1", Outcome::Approved, "abc"},
        {"state=S1&code=a%2Fb%3D", Outcome::Approved, "a/b="},
        {"code=abc&state=S2", Outcome::Error, ""},
        {"code=abc&state=S", Outcome::Error, ""},
        {"code=abc", Outcome::Error, ""},
        {"code=abc&state=", Outcome::Error, ""},
        {"error=access_denied&state=S1", Outcome::Cancelled, ""},
        {"error=access_denied&state=bad", Outcome::Error, ""},
        {"error=server_error&state=S1", Outcome::Error, ""},
        {"state=S1", Outcome::Error, ""},
        {"code=&state=S1", Outcome::Error, ""},
        {"state=S1&code=first&code=second&state=S2", Outcome::Approved, "first"},
    };
    for (const auto& c : cases) {
        const Verdict v = judge(parse_query(c.query), "S1");
        EXPECT_EQ(v.outcome, c.outcome) << c.query;
        EXPECT_EQ(v.code, c.code) << c.query;
    }
    // Two empty states are equal, yet must not pass as a match.
    EXPECT_EQ(judge(parse_query("code=abc&state="), "").outcome, Outcome::Error) << "no state was sent";
}

TEST(OAuthRedirect, OnlyAGetRequestLineGivesATarget) {
    EXPECT_EQ(request_target("GET /callback?code=1&state=2 HTTP/1.1\r\nHost: x\r\n\r\n"), "/callback?code=1&state=2");
    EXPECT_FALSE(request_target("POST /callback HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(request_target("GET /callback\r\n"));
    EXPECT_FALSE(request_target("GET /callback HTTP/1.1"));
}
