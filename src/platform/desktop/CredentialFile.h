#pragma once
#include <map>
#include <string>

#include "platform/Credentials.h"

namespace eng {

// Credentials in a JSON file of their own in the profile folder, mode 0600, written atomically; a file others may
// read is narrowed to the user on load. An empty path keeps them in memory (tests, replays).
class CredentialFile : public Credentials {
public:
    static constexpr const char* kFileName = "credentials.json";
    // The largest file read: far more than a few tokens.
    static constexpr long kMaxBytes = 64 * 1024;

    explicit CredentialFile(std::string path = {});

    std::string get(const std::string& name) const override;
    bool put(const std::string& name, const std::string& value) override;
    void forget(const std::string& name) override;
    std::string where() const override { return path_.empty() ? "memory" : path_; }

private:
    void load();
    bool save();

    std::string path_;
    std::map<std::string, std::string> values_;
};

} // namespace eng
