/*
 * Keeps named credentials in the desktop's secret store through libsecret and moves to a fallback
 * store after the first error. Each name is split into a kind and an address, which together with
 * the profile folder select one item. Reads go through an in-memory cache, and successful writes
 * update it. Any store error ends in fail(), which sets a flag that get, put, forget and where
 * test first, so the switch lasts for the object's lifetime. The static check answers() uses no
 * object and can be made before one is built.
 */
#include "platform/desktop/SecretServiceCredentials.h"

#include <filesystem>

#include <libsecret/secret.h>

#include "platform/Log.h"

namespace eng {

namespace {

// The name whose owner answers() asks the bus about; a running secret service holds it.
constexpr const char* kBusName = "org.freedesktop.secrets";
// Long enough for a busy desktop, short enough not to hold the first frame.
constexpr int kAnswerTimeoutMs = 1000;

// One item per profile folder, address and kind: the names the client keeps are "<kind> <address>".
const SecretSchema* schema() {
    // Static because libsecret is handed a pointer to it on every call. The attribute names must
    // match the ones passed to lookup, store and clear below, and the entry with a null name ends
    // the list.
    static const SecretSchema s = {"org.kalvotenri.Credential",
                                   SECRET_SCHEMA_NONE,
                                   {{"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"address", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// A credential name taken apart, in the form the schema's attributes need.
struct Attributes {
    std::string kind;
    std::string address;
};
// Cuts at the first space only: "token example.org" gives kind "token" and address "example.org".
// A name without a space is all kind, with an empty address.
Attributes split(const std::string& name) {
    const auto space = name.find(' ');
    if (space == std::string::npos)
        return {name, {}};
    return {name.substr(0, space), name.substr(space + 1)};
}

// The error's text, freed.
std::string take(GError* error) {
    std::string text = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

void log(const std::string& line) {
    Log::write("credentials: " + line);
}

} // namespace

bool SecretServiceCredentials::answers() {
    // No session bus, or one that would have to be started for us: no store.
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // An "autolaunch:" address means that connecting would start a bus, so it counts as having
    // none.
    const bool has_bus = address && !g_str_has_prefix(address, "autolaunch:");
    g_free(address);
    if (!has_bus) {
        // The error is unset when the address was found but refused; g_clear_error accepts that.
        g_clear_error(&error);
        return false;
    }
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        log("no session bus (" + take(error) + "): credentials are kept in a file");
        return false;
    }
    // The question goes to the bus daemon itself, which only reports whether the name has an
    // owner, so asking does not start the service.
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", g_variant_new("(s)", kBusName), G_VARIANT_TYPE("(b)"),
                                    G_DBUS_CALL_FLAGS_NONE, kAnswerTimeoutMs, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        log("the session bus did not answer (" + take(error) + "): credentials are kept in a file");
        return false;
    }
    // The "b" format writes a gboolean, which is an int; a C++ bool here would be written past its
    // end.
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

SecretServiceCredentials::SecretServiceCredentials(std::string profile, Credentials& fallback) : fallback_(fallback) {
    // "./p" and its absolute path are the same profile.
    std::error_code ec;
    // The weak form also accepts a folder that does not exist yet. The result is part of each
    // item's key, so a different spelling would miss items stored earlier.
    const auto absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(profile, ec), ec);
    profile_ = ec || absolute.empty() ? std::move(profile) : absolute.string();
}

SecretServiceCredentials::~SecretServiceCredentials() = default;

std::string SecretServiceCredentials::where() const {
    return failed_ ? fallback_.where() : "the desktop's secret store";
}

// Const because get() calls it, hence the mutable members. It only switches over; the caller then
// repeats its own operation on the fallback. The log line names the kind, not the address or the
// value.
void SecretServiceCredentials::fail(const std::string& what, const std::string& name, const std::string& reason) const {
    failed_ = true;
    known_.clear();
    log("the secret store could not " + what + " " + split(name).kind + " (" + reason + "); " + fallback_.where() +
        " keeps credentials for the rest of this run");
}

std::string SecretServiceCredentials::get(const std::string& name) const {
    if (failed_)
        return fallback_.get(name);
    auto it = known_.find(name);
    if (it == known_.end()) {
        const Attributes a = split(name);
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "profile", profile_.c_str(), "address",
                                                    a.address.c_str(), "kind", a.kind.c_str(), nullptr);
        if (error) {
            fail("read", name, take(error));
            return fallback_.get(name);
        }
        // A null secret without an error means there is no such item. It is cached as an empty
        // string, so a missing name is not looked up again either.
        it = known_.emplace(name, secret ? secret : "").first;
        secret_password_free(secret);
    }
    // A value kept in the file while the store was away is still good.
    return it->second.empty() ? fallback_.get(name) : it->second;
}

bool SecretServiceCredentials::put(const std::string& name, const std::string& value) {
    if (failed_)
        return fallback_.put(name, value);
    const Attributes a = split(name);
    // The label is what a person sees in a keyring viewer; lookups go by the attributes.
    const std::string label = "Kalvo-Tenri " + a.kind + (a.address.empty() ? "" : " for " + a.address);
    GError* error = nullptr;
    if (!secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error,
                                    "profile", profile_.c_str(), "address", a.address.c_str(), "kind", a.kind.c_str(),
                                    nullptr)) {
        fail("keep", name, take(error));
        return fallback_.put(name, value);
    }
    // Reached only once the store has accepted the value, so the fallback's copy is not dropped
    // before a new one exists.
    known_[name] = value;
    // Not left behind in the clear as well.
    fallback_.forget(name);
    return true;
}

void SecretServiceCredentials::forget(const std::string& name) {
    // Done even while the store works, since get() turns to the fallback when the store has
    // nothing and would bring the old value back.
    fallback_.forget(name);
    if (failed_)
        return;
    known_.erase(name);
    const Attributes a = split(name);
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "profile", profile_.c_str(), "address", a.address.c_str(),
                               "kind", a.kind.c_str(), nullptr);
    // The call's return value is ignored, because it is also false when no item matched; only an
    // error counts as failure.
    if (error)
        fail("delete", name, take(error));
}

} // namespace eng
