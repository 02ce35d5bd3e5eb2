/*
 * Wraps a code and its data into one object, turning null data into an empty object.
 */
#include "core/Envelope.h"

namespace Envelope {
eng::Json make(const std::string& code, eng::Json data) {
    eng::Json e = eng::Json::object();
    e["en"] = code;
    e["data"] = data.is_null() ? eng::Json::object() : std::move(data);
    return e;
}
} // namespace Envelope
