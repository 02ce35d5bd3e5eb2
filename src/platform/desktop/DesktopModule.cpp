#include "platform/desktop/DesktopModule.h"

#include <cstdlib>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

// The folder of the running executable. The module is only ever looked for there: never in the current folder,
// never where an environment variable points.
bool own_folder(std::string& folder, std::string& reason) {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size()) {
        reason = "the executable's own folder is unknown (/proc/self/exe)";
        return false;
    }
    path.resize(static_cast<size_t>(n));
    folder = path.substr(0, path.rfind('/') + 1);
    return !folder.empty() && folder[0] == '/';
}

bool display_present() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    return false;
}

} // namespace

bool DesktopModule::open(DesktopModule& out, std::string& reason) {
    if (!display_present()) {
        reason = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    std::string folder;
    if (!own_folder(folder, reason))
        return false;
    const std::string path = folder + kFile;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = "no window module (" + path + " is missing)";
        return false;
    }
    // Resolved in full now: a module that does not fit this executable fails here, not in the middle of a frame.
    // It stays loaded for the life of the process, as the objects it made do.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = ::dlerror();
        reason = "the window module did not load (" + std::string(e ? e : path) + ")";
        return false;
    }
    auto entry = reinterpret_cast<KtDesktopOpen>(::dlsym(handle, kEntry));
    if (!entry) {
        reason = "the window module has no entry point (" + path + ")";
        ::dlclose(handle);
        return false;
    }
    return entry(out, reason);
}

} // namespace eng
