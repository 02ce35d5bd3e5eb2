#pragma once
#include <string>

// Advertising ids are settings: a text key "Ads.<field>" of the settings store, else the build's default.
namespace AdSetting {
std::string Get(const std::string& field, const std::string& fallback);
// Leading and trailing white space removed.
std::string Trim(const std::string& text);
} // namespace AdSetting
