#pragma once
#include <string>

#include "platform/Notifier.h"

namespace eng {

// Local notifications in a browser: the Notification API where the person allowed it, else a toast in the page.
class WebNotifier : public Notifier {
public:
    void post(const std::string& title, const std::string& text) override;
};

} // namespace eng
