#pragma once
#include <map>
#include <string>
#include <variant>

#include "platform/Json.h"
#include "platform/Settings.h"

namespace eng {

// The settings in one JSON file, written atomically on save().
class SettingsStore : public Settings {
public:
    // An empty path keeps everything in memory (tests).
    explicit SettingsStore(std::string path = {});

    std::string get_string(const std::string& key, const std::string& fallback = {}) const override;
    int get_int(const std::string& key, int fallback = 0) const override;
    void set_string(const std::string& key, std::string value) override;
    void set_int(const std::string& key, int value) override;
    bool has(const std::string& key) const override;
    void remove(const std::string& key) override;
    // Writes the file (temporary file, fsync, rename).
    bool save() override;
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
