#include "platform/RowList.h"

#include <vector>

#include "platform/World.h"

namespace eng {

void rebuild_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, float pitch,
                  const std::function<void(Object& row, std::size_t index)>& fill, std::size_t keep) {
    float top = parent.size.y / 2;
    std::size_t index = 0;
    for (auto& child : parent.children()) {
        if (index++ < keep) {
            if (child->active())
                top -= child->size.y;
            continue;
        }
        child->destroy();
    }
    std::vector<Object*> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Object& o = world().instantiate(row, parent, name + "_" + std::to_string(i + 1));
        if (fill)
            fill(o, i);
        rows.push_back(&o);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->position.x = 0;
        rows[i]->position.y = top - pitch / 2 - pitch * static_cast<float>(i);
    }
}

} // namespace eng
