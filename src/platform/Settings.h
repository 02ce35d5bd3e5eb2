#pragma once
#include <string>

namespace eng {

// The player's settings: text and integer values by key, kept per profile. Main thread.
class Settings {
public:
    virtual ~Settings() = default;

    // A key that is missing, or holds the other type, reads as the fallback.
    virtual std::string get_string(const std::string& key, const std::string& fallback = {}) const = 0;
    virtual int get_int(const std::string& key, int fallback = 0) const = 0;
    virtual void set_string(const std::string& key, std::string value) = 0;
    virtual void set_int(const std::string& key, int value) = 0;
    virtual bool has(const std::string& key) const = 0;
    virtual void remove(const std::string& key) = 0;
    // Keeps what was set beyond this run. Returns false with a log line when it cannot.
    virtual bool save() = 0;
};

} // namespace eng
