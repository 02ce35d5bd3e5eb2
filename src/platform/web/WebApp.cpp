#include "platform/web/WebApp.h"

#include <emscripten/emscripten.h>

#include "platform/Log.h"

namespace eng {
namespace {

// clang-format off
EM_JS(int, page_online, (), { return navigator.onLine ? 1 : 0; });

EM_JS(void, page_open, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

EM_JS(void, page_vibrate, (), {
    if (navigator.vibrate)
        navigator.vibrate(200);
});
// clang-format on

} // namespace

bool WebApp::network_reachable() const {
    return page_online() != 0;
}

void WebApp::open_url(const std::string& url) {
    // Only web addresses: a "javascript:" address would run in the page.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        Log::write("open address refused: not an http(s) address");
        return;
    }
    page_open(url.c_str());
    Log::write("open address: " + url);
}

void WebApp::vibrate() {
    Log::write("vibrate");
    page_vibrate();
}

} // namespace eng
