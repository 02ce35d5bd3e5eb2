#pragma once
#include <boost/asio/ssl/context.hpp>
#include <functional>
#include <string>

namespace eng {

// A TLS client context with the system's certificates, and those of ca_file when given; what cannot be loaded is
// logged through log. Made only when a secure address is first used: a plain session never sets up the TLS library.
inline boost::asio::ssl::context client_tls(const std::string& ca_file,
                                            const std::function<void(const std::string&)>& log) {
    boost::asio::ssl::context tls(boost::asio::ssl::context::tls_client);
    boost::system::error_code ec;
    tls.set_default_verify_paths(ec);
    if (ec)
        log("no system certificates: " + ec.message());
    if (!ca_file.empty()) {
        tls.load_verify_file(ca_file, ec);
        if (ec)
            log("cannot load certificates from " + ca_file + ": " + ec.message());
    }
    return tls;
}

} // namespace eng
