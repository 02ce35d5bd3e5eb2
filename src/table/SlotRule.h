#pragma once
#include <string>
#include <string_view>

#include "platform/Json.h"
#include "platform/JsonText.h"

// Slots arrive as text and only their last character counts, as a decimal digit: "12" is slot 2.
class SlotRule {
public:
    // The seat widgets' slot of an empty seat: no server slot is ever 10.
    static constexpr int kEmpty = 10;

    // Throws InboundError when the text is empty or its last character is not a digit.
    static int Of(const std::string& text, std::string_view what = "slot");
    static int Read(const eng::Json& root, std::string_view path);
    static int Read(const eng::JsonText& root, std::string_view path);
};
