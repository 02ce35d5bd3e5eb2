#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Http.h"

namespace eng {

// A multipart/form-data body, as every HTTP implementation sends the upload.
struct MultipartForm {
    std::string boundary; // found in none of the parts
    std::string body;

    std::string content_type() const { return "multipart/form-data; boundary=" + boundary; }
    // hex_digit: a random number 0-15 for each character of the boundary.
    static MultipartForm build(const std::vector<FormField>& fields, const std::function<int()>& hex_digit);
};

} // namespace eng
