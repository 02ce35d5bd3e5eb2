/*
 * Holds string and integer settings in a map and mirrors them to one JSON file. The constructor
 * loads the file if a path was given; after that reads and changes touch only memory until save()
 * writes the whole map. A file that does not parse to a JSON object is set aside under another
 * name instead of being overwritten by the next save. to_json() and assign() carry the same map
 * without the file.
 */
#include "platform/desktop/SettingsStore.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Json.h"
#include "platform/JsonScan.h"
#include "platform/Log.h"
#include "platform/desktop/AtomicFile.h"

namespace eng {

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
    if (!path_.empty())
        load();
}

void SettingsStore::load() {
    namespace fs = std::filesystem;
    // With an error code the filesystem calls report failure instead of throwing, so a missing
    // temporary file is simply no removal.
    std::error_code ec;
    // A save killed before its rename leaves its temporary file; the settings file itself is whole either way.
    if (fs::remove(path_ + ".tmp", ec))
        Log::write("settings: removed " + path_ + ".tmp left by an unfinished save");
    if (!fs::exists(path_, ec))
        return;
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    bool good = static_cast<bool>(in) || in.eof();
    Json doc;
    if (good) {
        // Valid JSON of another shape, such as [1], is treated as a bad file too.
        auto tree = JsonScan::tree(text.str());
        good = tree && tree->is_object();
        if (good)
            doc = std::move(*tree);
    }
    if (good) {
        // Entries are judged one by one: true or 1.5 is logged and dropped while its neighbours
        // are kept. A dropped key is also gone from the file after the next save.
        for (auto& [key, value] : doc.items()) {
            if (value.is_string())
                values_[key] = value.get<std::string>();
            else if (value.is_number_integer())
                values_[key] = value.get<int>();
            else
                Log::write("settings: key " + key + " has an unusable value; dropped");
        }
        return;
    }
    // Set the bad file aside so nothing more is lost, and start empty.
    const std::string aside = path_ + ".corrupt";
    fs::rename(path_, aside, ec);
    Log::write("settings: " + path_ + " could not be read; moved to " + aside + ", starting empty");
    values_.clear();
}

Json SettingsStore::to_json() const {
    Json out = Json::object();
    for (auto& [key, value] : values_) {
        if (auto* text = std::get_if<std::string>(&value))
            out[key] = *text;
        else
            out[key] = std::get<int>(value);
    }
    return out;
}

// Replaces the whole map instead of merging: keys absent from `values` are gone, and anything but
// an object leaves it empty. Nothing reaches the file until save().
void SettingsStore::assign(const Json& values) {
    values_.clear();
    if (!values.is_object())
        return;
    for (auto& [key, value] : values.items()) {
        if (value.is_string())
            values_[key] = value.get<std::string>();
        else if (value.is_number_integer())
            values_[key] = value.get<int>();
    }
}

// No conversion between types: a key holding the integer 3 yields the fallback here, just as a
// string does in get_int().
std::string SettingsStore::get_string(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return fallback;
    if (auto* s = std::get_if<std::string>(&it->second))
        return *s;
    return fallback;
}

int SettingsStore::get_int(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return fallback;
    if (auto* i = std::get_if<int>(&it->second))
        return *i;
    return fallback;
}

void SettingsStore::set_string(const std::string& key, std::string value) {
    values_[key] = std::move(value);
}

// Also changes the type a key holds, after which get_string() on it returns its fallback.
void SettingsStore::set_int(const std::string& key, int value) {
    values_[key] = value;
}

bool SettingsStore::has(const std::string& key) const {
    return values_.count(key) > 0;
}

void SettingsStore::remove(const std::string& key) {
    values_.erase(key);
}

// Without a path there is nothing to write, and that counts as success. On failure the values stay
// in memory, so a later call can try again.
bool SettingsStore::save() {
    if (path_.empty())
        return true;
    Json doc = Json::object();
    // Writes each value as the type it holds, so that loading gives back the same one.
    for (auto& entry : values_)
        std::visit([&](auto& v) { doc[entry.first] = v; }, entry.second);
    std::string error;
    if (!write_file_atomically(path_, json_text(doc, 2) + "\n", error)) {
        Log::write("settings: " + error);
        return false;
    }
    return true;
}

} // namespace eng
