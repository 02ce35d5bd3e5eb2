#include "platform/RowList.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace eng {

namespace {
std::size_t placed = 0;

// Makes up to `count` rows (fewer where `parent` would pass kMaxRows rows), numbered on from `number`, each filled
// as it is made; no layout.
void add_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, std::size_t held,
              std::size_t number, const std::function<void(Object& row, std::size_t index)>& fill) {
    const std::size_t room = held < kMaxRows ? kMaxRows - held : 0;
    if (count > room)
        Log::write("rows: " + name + " keeps " + std::to_string(kMaxRows) + " rows; " + std::to_string(count - room) +
                   " of " + std::to_string(count) + " left out");
    count = std::min(count, room);
    for (std::size_t i = 0; i < count; ++i) {
        Object& o = world().instantiate(row, parent, name + "_" + std::to_string(++number));
        if (fill)
            fill(o, i);
    }
}

// Stacks the children of `parent` from `first` on, from `top` down at `pitch`, in one pass.
void stack(Object& parent, std::size_t first, float top, float pitch) {
    std::size_t place = 0, index = 0;
    for (auto& child : parent.children()) {
        if (index++ < first || child->destroy_pending())
            continue;
        child->position.x = 0;
        child->position.y = top - pitch / 2 - pitch * static_cast<float>(place++);
        ++placed;
    }
}
} // namespace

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
    // The dropped rows stay children until the frame ends: the new ones come after them.
    const std::size_t first = parent.children().size();
    add_rows(parent, row, name, count, 0, 0, fill);
    stack(parent, first, top, pitch);
}

void append_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, float pitch,
                 const std::function<void(Object& row, std::size_t index)>& fill) {
    std::size_t held = 0;
    for (auto& child : parent.children())
        held += child->destroy_pending() ? 0 : 1;
    add_rows(parent, row, name, count, held, parent.children().size(), fill);
    stack(parent, 0, parent.size.y / 2, pitch);
}

std::size_t rows_placed() {
    return placed;
}

void say_when_empty(Object& rows, const std::string& text) {
    Object* holder = rows.parent();
    if (!holder)
        return;
    Object* label = holder->find("Empty_Text");
    if (!label) {
        label = &holder->add_child("Empty_Text");
        label->position = rows.position;
        label->size = {rows.size.x, 40};
        label->add<Text>(std::string(), 26).color = Color{0.8f, 0.8f, 0.85f, 1};
    }
    bool any = false;
    for (auto& c : rows.children())
        any = any || (c->active() && !c->destroy_pending());
    label->get<Text>()->text = text;
    label->set_active(!any && !text.empty());
}

namespace {
// The lowest point of a shown subtree, in the frame of its parent (lists do not rotate their rows).
float lowest_point(const Object& o) {
    if (!o.active() || o.destroy_pending())
        return 1e9f;
    float lowest = o.position.y - std::abs(o.scale.y) * o.size.y / 2;
    for (auto& c : o.children())
        lowest = std::min(lowest, o.position.y + o.scale.y * lowest_point(*c));
    return lowest;
}
} // namespace

float max_scroll(const Object& view) {
    float lowest = -view.size.y / 2;
    for (auto& c : view.children())
        lowest = std::min(lowest, lowest_point(*c));
    return std::max(0.0f, -view.size.y / 2 - lowest);
}

Object* enclosing_list(const Object& o) {
    for (Object* p = o.parent(); p; p = p->parent())
        if (p->get<ScrollView>())
            return p;
    return nullptr;
}

void scroll_by(Object& view, float dy) {
    if (auto* sv = view.get<ScrollView>())
        sv->scroll = std::clamp(sv->scroll + dy, 0.0f, max_scroll(view));
}

void scroll_into_view(Object& view, const Object& o) {
    auto* sv = view.get<ScrollView>();
    if (!sv)
        return;
    // The object's centre and half height in the list's frame, before scrolling.
    float y = 0, half = o.size.y / 2;
    for (const Object* a = &o; a && a != &view; a = a->parent()) {
        y = a->position.y + a->scale.y * y;
        half *= std::abs(a->scale.y);
    }
    const float edge = view.size.y / 2;
    float scroll = sv->scroll;
    if (y + half + scroll > edge || 2 * half > view.size.y)
        scroll = edge - y - half; // its top at the list's top
    else if (y - half + scroll < -edge)
        scroll = -edge - y + half; // its bottom at the list's bottom
    sv->scroll = std::clamp(scroll, 0.0f, max_scroll(view));
}

} // namespace eng
