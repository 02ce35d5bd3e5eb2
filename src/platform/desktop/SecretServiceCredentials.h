#pragma once
#include <map>
#include <string>

#include "platform/Credentials.h"

namespace eng {

// Credentials in the desktop's secret store (the Secret Service on the session bus), one item per profile folder,
// address and kind, so that two profiles never share a token. The first call the store fails is logged (never
// with the secret) and from then on, for the rest of the process, `fallback` keeps everything.
class SecretServiceCredentials : public Credentials {
public:
    // Whether a secret store answers on the session bus now: a bounded look at the bus, never a prompt or a
    // start of a store that is not running.
    static bool answers();

    SecretServiceCredentials(std::string profile, Credentials& fallback);
    ~SecretServiceCredentials() override;

    std::string get(const std::string& name) const override;
    bool put(const std::string& name, const std::string& value) override;
    void forget(const std::string& name) override;
    std::string where() const override;

private:
    void fail(const std::string& what, const std::string& name, const std::string& reason) const;

    std::string profile_;
    Credentials& fallback_;
    mutable bool failed_ = false;
    // What the store answered, so that the frame asks it once a name.
    mutable std::map<std::string, std::string> known_;
};

} // namespace eng
