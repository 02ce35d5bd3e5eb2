/*
 * Cuts off the last byte as the suit; "h" alone leaves an empty rank.
 */
#include "table/CardCode.h"

CardCode CardCode::Split(const std::string& code) {
    if (code.empty())
        return {};
    return {code.substr(code.size() - 1), code.substr(0, code.size() - 1)};
}
