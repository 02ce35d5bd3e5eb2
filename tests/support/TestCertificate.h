#pragma once
#include <filesystem>
#include <string>

// A self-signed certificate and its key, made with the openssl program for a TLS peer on loopback; the files go
// with the object.
class TestCertificate {
public:
    // subject_alt_name as openssl takes it: "IP:127.0.0.1", "DNS:elsewhere.invalid".
    explicit TestCertificate(const std::string& subject_alt_name = "IP:127.0.0.1");
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    bool ok() const { return ok_; } // false when openssl could not make it
    std::string cert() const { return (dir_ / "cert.pem").string(); }
    std::string key() const { return (dir_ / "key.pem").string(); }

private:
    std::filesystem::path dir_;
    bool ok_ = false;
};
