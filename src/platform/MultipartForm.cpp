/*
 * Builds a form upload body in memory: a boundary is drawn first, then every field is appended as
 * one part, and a closing delimiter ends it. Text for a header line is escaped or stripped, while
 * values are copied byte for byte.
 */
#include "platform/MultipartForm.h"

#include <algorithm>

namespace eng {
namespace {

// A name or file name inside a quoted header parameter: quotes and line breaks would end it early.
std::string quoted_parameter(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::string header_value(const std::string& s) {
    std::string out = s;
    std::erase_if(out, [](char c) { return c == '\r' || c == '\n'; });
    return out;
}

} // namespace

MultipartForm MultipartForm::build(const std::vector<FormField>& fields, const std::function<int()>& hex_digit) {
    MultipartForm form;
    auto contained = [&fields](const std::string& b) {
        return std::any_of(fields.begin(), fields.end(),
                           [&b](const FormField& f) { return f.value.find(b) != std::string::npos; });
    };
    // Drawn again while some value contains it, since a reader would end the part there; & 15
    // keeps the index inside the table.
    do {
        form.boundary = "------------------------";
        for (int i = 0; i < 24; ++i)
            form.boundary += "0123456789abcdef"[hex_digit() & 15];
    } while (contained(form.boundary));
    for (const FormField& f : fields) {
        form.body +=
            "--" + form.boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted_parameter(f.name) + "\"";
        if (!f.filename.empty())
            form.body += "; filename=\"" + quoted_parameter(f.filename) + "\"";
        form.body += "\r\n";
        // A file without a type goes out as application/octet-stream; a field with neither gets no
        // Content-Type line.
        if (!f.content_type.empty() || !f.filename.empty())
            form.body +=
                "Content-Type: " +
                (f.content_type.empty() ? std::string("application/octet-stream") : header_value(f.content_type)) +
                "\r\n";
        // The empty line ends the headers; the last CR LF belongs to the delimiter that follows,
        // not to the value.
        form.body += "\r\n" + f.value + "\r\n";
    }
    form.body += "--" + form.boundary + "--\r\n";
    return form;
}

} // namespace eng
