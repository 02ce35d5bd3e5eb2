#pragma once
#include <string>

// Opening addresses outside the game: the store's details page of a package (the companion game, the promotion
// tiles) and the privacy policy. Addresses come from settings; only http and https ones are opened.
namespace StorePage {

// Settings keys (text) and their defaults.
inline constexpr const char* kStoreBaseKey = "Store_Base_URL";
inline constexpr const char* kStoreBaseDefault = "https://store.example.com/";
inline constexpr const char* kCompanionKey = "Companion_Package";
inline constexpr const char* kCompanionDefault = "com.kalvotenri.lumovarki";
inline constexpr const char* kPrivacyKey = "Privacy_Policy_URL";

// The store base, then "store/apps/details?id=" and the package id, escaped.
std::string DetailsAddress(const std::string& package);
// Opens the details page of `package`; a package or base that is empty opens nothing.
void Open(const std::string& package);
// Opens `address` when it is an http or https address (logged and skipped otherwise).
void OpenAddress(const std::string& address);

} // namespace StorePage
