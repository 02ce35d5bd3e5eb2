#pragma once
#include <string>

namespace eng {

// Local notifications: posted now, fire and forget.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void post(const std::string& title, const std::string& text) = 0;
};

} // namespace eng
