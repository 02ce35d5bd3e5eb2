// The JSON scanner on any text: it agrees with the tree parser on what is JSON and on the tree, and its member and
// element readers stay inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Json.h"
#include "platform/JsonScan.h"
#include "platform/JsonText.h"

using namespace eng;

namespace {

int depth(const Json& j) {
    int d = 0;
    if (j.is_structured())
        for (const auto& v : j)
            d = std::max(d, depth(v));
    return j.is_structured() ? d + 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool ok = JsonScan::check(text);
    auto tree = JsonScan::tree(text);
    if (ok != tree.has_value())
        std::abort();
    (void)JsonScan::elements(text);
    (void)JsonScan::string_value(text);
    if (!ok)
        return 0;
    // A checked text is at most kMaxDepth deep, so the recursive parser is safe to compare against here.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || parsed != *tree || depth(*tree) > JsonScan::kMaxDepth)
        std::abort();
    JsonText checked = JsonText::from_checked(std::string(text));
    if (tree->is_object())
        for (const auto& [name, value] : tree->items()) {
            auto member = checked.member_text(name);
            if (!member || Json::parse(*member) != value)
                std::abort();
        }
    return 0;
}
