/*
 * Runs openssl to write a key and certificate into a directory of their own, which the destructor
 * removes.
 */
#include "support/TestCertificate.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

TestCertificate::TestCertificate(const std::string& subject_alt_name) {
    static std::atomic<int> made{0};
    // The process id separates test processes running at the same time, and the counter separates
    // certificates within one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("kt-tls-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    std::filesystem::create_directories(dir_);
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=kalvo-tenri-test "
                            "-addext subjectAltName=" +
                            subject_alt_name + " -keyout " + key() + " -out " + cert() + " >/dev/null 2>&1";
    ok_ = std::system(cmd.c_str()) == 0;
}

TestCertificate::~TestCertificate() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}
