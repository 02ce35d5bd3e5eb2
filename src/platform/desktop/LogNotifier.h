#pragma once
#include "platform/Log.h"
#include "platform/Notifier.h"

namespace eng {

// Local notifications where there is no desktop to show them: a log line.
class LogNotifier : public Notifier {
public:
    void post(const std::string& title, const std::string& text) override {
        ++posted;
        Log::write("notification: " + title + " / " + text);
    }
    int posted = 0;
};

} // namespace eng
