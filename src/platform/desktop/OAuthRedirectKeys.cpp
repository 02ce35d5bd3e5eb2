// The random and hashed parts of a log-in, on OpenSSL (the browser's build makes them with WebCrypto).
#include <stdexcept>
#include <vector>

#include <openssl/rand.h>
#include <openssl/sha.h>

#include "platform/desktop/OAuthRedirect.h"

namespace eng::OAuthRedirect {

std::string random_token(int bytes) {
    std::vector<unsigned char> buf(static_cast<size_t>(bytes));
    if (RAND_bytes(buf.data(), bytes) != 1)
        throw std::runtime_error("no random bytes");
    return base64url(std::string_view(reinterpret_cast<const char*>(buf.data()), buf.size()));
}

std::string challenge(std::string_view verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return base64url(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

} // namespace eng::OAuthRedirect
