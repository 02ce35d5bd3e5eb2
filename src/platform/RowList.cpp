#include "platform/RowList.h"

#include "platform/LineLayout.h"
#include "platform/World.h"

namespace eng {

void rebuild_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, float pitch,
                  const std::function<void(Object& row, std::size_t index)>& fill) {
    for (auto& child : parent.children())
        child->destroy();
    for (std::size_t i = 0; i < count; ++i) {
        Object& o = world().instantiate(row, parent, name + "_" + std::to_string(i + 1));
        if (fill)
            fill(o, i);
    }
    lay_out_line(parent, {0, parent.size.y / 2 - pitch / 2}, {0, -pitch});
}

} // namespace eng
