#include "platform/web/WebNotifier.h"

#include <emscripten/emscripten.h>

#include "platform/Log.h"
#include "platform/Toast.h"

namespace eng {
namespace {

// Plain text only: the API shows no markup. Asking for permission needs a tap, so it is asked on the first one.
// clang-format off
EM_JS(int, page_notify, (const char* title, const char* text), {
    if (typeof Notification === "undefined" || Notification.permission !== "granted")
        return 0;
    try {
        new Notification(UTF8ToString(title), {body : UTF8ToString(text)});
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

} // namespace

void WebNotifier::post(const std::string& title, const std::string& text) {
    if (page_notify(title.c_str(), text.c_str())) {
        Log::write("notification: " + title + " / " + text);
        return;
    }
    Log::write("notification shown in the page (no permission for the system's): " + title + " / " + text);
    Toast::show(text, Toast::kShort);
}

} // namespace eng
