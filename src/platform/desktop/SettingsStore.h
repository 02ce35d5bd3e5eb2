#pragma once
#include <map>
#include <string>
#include <variant>

#include "platform/Json.h"

namespace eng {

// The key-value settings store: text and integer keys in one JSON file, written atomically on save().
class SettingsStore {
public:
    // An empty path keeps everything in memory (tests).
    explicit SettingsStore(std::string path = {});

    // A key that is missing, or holds the other type, reads as the fallback.
    std::string get_string(const std::string& key, const std::string& fallback = {}) const;
    int get_int(const std::string& key, int fallback = 0) const;
    void set_string(const std::string& key, std::string value);
    void set_int(const std::string& key, int value);
    bool has(const std::string& key) const;
    void remove(const std::string& key);
    // Writes the file (temporary file, fsync, rename). Returns false with a log line when it cannot.
    bool save();
    const std::string& path() const { return path_; }
    // Every key and value, and the reverse: a session's starting settings travel with its recording.
    Json to_json() const;
    void assign(const Json& values);

private:
    void load();
    std::string path_;
    std::map<std::string, std::variant<std::string, int>> values_;
};

} // namespace eng
