#include "platform/desktop/SettingsStore.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Json.h"
#include "platform/JsonScan.h"
#include "platform/Log.h"

namespace eng {

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
    if (!path_.empty())
        load();
}

void SettingsStore::load() {
    namespace fs = std::filesystem;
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
        auto tree = JsonScan::tree(text.str());
        good = tree && tree->is_object();
        if (good)
            doc = std::move(*tree);
    }
    if (good) {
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

void SettingsStore::set_int(const std::string& key, int value) {
    values_[key] = value;
}

bool SettingsStore::has(const std::string& key) const {
    return values_.count(key) > 0;
}

void SettingsStore::remove(const std::string& key) {
    values_.erase(key);
}

bool SettingsStore::save() {
    if (path_.empty())
        return true;
    Json doc = Json::object();
    for (auto& entry : values_)
        std::visit([&](auto& v) { doc[entry.first] = v; }, entry.second);
    const std::string text = doc.dump(2) + "\n";
    const std::string tmp = path_ + ".tmp";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::write("settings: cannot write " + tmp + ": " + std::strerror(errno));
        return false;
    }
    size_t off = 0;
    bool ok = true;
    while (off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        off += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
        Log::write("settings: cannot save " + path_ + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace eng
