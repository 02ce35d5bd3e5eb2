#include "platform/RowList.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"
#include "platform/World.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng {

namespace {
std::size_t placed = 0;

// Rows built past each edge of the view, so that a row scrolled in is there before it shows.
constexpr float kMarginRows = 2;

void trim_heap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Freed rows go at the end of the frame, and the window lets go of their texts' textures a few seconds after they
// were last drawn: the heap is trimmed after each.
Routine give_heap_back() {
    co_await next_frame();
    trim_heap();
    co_await wait_real(4.0);
    trim_heap();
}
// A row no item needs: it goes at the end of the frame, and its name no longer answers for an item meanwhile.
void retire(Object& row) {
    row.name.clear();
    row.destroy();
}
} // namespace

std::size_t RowList::item_named(std::string_view name) const {
    const auto cut = name.rfind('_');
    if (cut == std::string_view::npos)
        return std::string::npos;
    std::size_t number = 0;
    const auto digits = name.substr(cut + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size() || number == 0 || number > items_.size())
        return std::string::npos;
    const std::size_t i = number - 1;
    return batches_[items_[i].batch].name == name.substr(0, cut) ? i : std::string::npos;
}

float RowList::top() const {
    const Object& list = object();
    float top = list.size.y / 2;
    std::size_t index = 0;
    for (auto& child : list.children()) {
        if (index++ >= keep_)
            break;
        if (child->active())
            top -= child->size.y;
    }
    return top;
}

Object* RowList::view() const {
    Object& list = object();
    return list.get<ScrollView>() ? &list : enclosing_list(list);
}

float RowList::offset() const {
    const Object* v = view();
    if (!v)
        return 0;
    float y = 0;
    for (const Object* o = &object(); o && o != v; o = o->parent())
        y += o->position.y;
    return y;
}

float RowList::centre_of(std::size_t i) const {
    return top() - pitch_ / 2 - pitch_ * static_cast<float>(i);
}

float RowList::bottom() const {
    return top() - pitch_ * static_cast<float>(items_.size());
}

std::uint64_t RowList::key_of(const Object& row) const {
    for (const Row& r : rows_)
        if (r.object == &row)
            return r.key;
    return 0;
}

void RowList::restart(float pitch, std::size_t keep) {
    pitch_ = pitch > 0 ? pitch : 1;
    keep_ = keep;
    batches_.clear();
    items_.clear();
}

void RowList::add(const Template& row, const std::string& name, std::size_t count, RowFill fill) {
    const std::size_t room = kMaxRows - std::min(kMaxRows, items_.size());
    if (count > room)
        Log::write("rows: " + name + " keeps " + std::to_string(kMaxRows) + " rows; " + std::to_string(count - room) +
                   " of " + std::to_string(count) + " left out");
    count = std::min(count, room);
    if (count == 0)
        return;
    const auto batch = static_cast<std::uint32_t>(batches_.size());
    batches_.push_back({row, name, std::move(fill)});
    items_.reserve(items_.size() + count);
    for (std::size_t i = 0; i < count; ++i)
        items_.push_back({batch, static_cast<std::uint32_t>(i), next_key_++});
}

void RowList::remove(std::uint64_t key) {
    auto it = std::find_if(items_.begin(), items_.end(), [key](const Item& i) { return i.key == key; });
    if (it == items_.end())
        return;
    items_.erase(it);
    if (Object* v = view()) // the list got shorter: its end may have come up
        v->get<ScrollView>()->scroll = std::min(v->get<ScrollView>()->scroll, max_scroll(*v));
    sync();
}

void RowList::clear() {
    for (Row& r : rows_)
        retire(*r.object);
    // Swapped out, not cleared: the room of a long list goes too.
    std::vector<Row>().swap(rows_);
    std::vector<Item>().swap(items_);
    std::vector<Batch>().swap(batches_);
}

void RowList::bind(Row& row, std::size_t at, bool fill) {
    const Item& item = items_[at];
    const Batch& batch = batches_[item.batch];
    row.at = at;
    row.key = item.key;
    row.object->name = batch.name + "_" + std::to_string(at + 1);
    row.object->position.x = 0;
    row.object->position.y = centre_of(at);
    if (fill) {
        ++placed;
        if (batch.fill)
            batch.fill(*row.object, item.index);
    }
}

void RowList::sync() {
    Object& list = object();
    // A row destroyed by anyone else is no longer ours to bind.
    std::erase_if(rows_, [&list](const Row& r) {
        if (r.object->destroy_pending())
            return true;
        return std::none_of(list.children().begin(), list.children().end(),
                            [&r](const auto& c) { return c.get() == r.object; });
    });
    // The window in the view's frame: the view's height and a margin each side, moved by its scroll.
    const Object* view = this->view();
    const float scroll = view ? view->get<ScrollView>()->scroll : 0;
    const float height = view ? view->size.y : list.size.y;
    const float margin = kMarginRows * pitch_;
    const float items_top = offset() + top();
    const float from = std::floor((items_top + scroll - height / 2 - margin) / pitch_);
    const float to = std::ceil((items_top + scroll + height / 2 + margin) / pitch_);
    const std::size_t first = from <= 0 ? 0 : static_cast<std::size_t>(from);
    const std::size_t last = to <= 0 ? 0 : std::min(items_.size(), static_cast<std::size_t>(to));

    // Rows whose item is still in the window stay with it (moved when items above went); the rest are free.
    std::vector<Row*> free;
    std::vector<Row*> at(last > first ? last - first : 0, nullptr);
    for (Row& r : rows_) {
        bool kept = false;
        for (std::size_t i = first; i < last && !kept; ++i)
            if (items_[i].key == r.key) {
                at[i - first] = &r;
                if (r.at != i)
                    bind(r, i, false);
                kept = true;
            }
        if (!kept)
            free.push_back(&r);
    }
    std::vector<Row> made;
    for (std::size_t i = first; i < last; ++i) {
        if (at[i - first])
            continue;
        const Batch& batch = batches_[items_[i].batch];
        auto same = std::find_if(free.begin(), free.end(), [&batch](Row* r) { return r->kind == batch.name; });
        if (same != free.end()) {
            bind(**same, i, true);
            free.erase(same);
        } else {
            Row r{&world().instantiate(batch.row, list, batch.name), 0, i, batch.name};
            bind(r, i, true);
            made.push_back(std::move(r));
        }
    }
    for (Row* r : free)
        retire(*r->object);
    std::erase_if(rows_, [](const Row& r) { return r.object->destroy_pending(); });
    for (Row& r : made)
        rows_.push_back(std::move(r));
}

void rebuild_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, float pitch,
                  RowFill fill, std::size_t keep) {
    auto* list = parent.get<RowList>();
    if (!list)
        list = &parent.add<RowList>();
    list->restart(pitch, keep);
    list->add(row, name, count, std::move(fill));
    if (Object* view = list->view())
        view->get<ScrollView>()->scroll = 0;
    list->sync();
}

void append_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, float pitch,
                 RowFill fill) {
    auto* list = parent.get<RowList>();
    if (!list) {
        list = &parent.add<RowList>();
        list->restart(pitch, 0);
    }
    list->add(row, name, count, std::move(fill));
    list->sync();
}

void drop_rows(Object& parent) {
    auto* list = parent.get<RowList>();
    if (!list)
        return;
    list->clear();
    if (Object* view = list->view())
        view->get<ScrollView>()->scroll = 0;
    world().start_routine(parent, give_heap_back(), "give_heap_back");
}

void remove_row(Object& row, double delay) {
    Object* parent = row.parent();
    auto* list = parent ? parent->get<RowList>() : nullptr;
    const std::uint64_t key = list ? list->key_of(row) : 0;
    if (key == 0) {
        world().invoke(row, delay, [&row] { row.destroy(); });
        return;
    }
    // Owned by the list, keyed by the item: the row may show another item by then.
    world().invoke(*parent, delay, [list, key] { list->remove(key); });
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
    if (auto* list = rows.get<RowList>())
        any = list->size() > 0;
    else
        for (auto& c : rows.children())
            any = any || (c->active() && !c->destroy_pending());
    label->get<Text>()->text = text;
    label->set_active(!any && !text.empty());
}

namespace {
// The rows a scroll view shows: its own, or those of a container right inside it.
RowList* rows_in(const Object& view) {
    if (auto* list = view.get<RowList>())
        return list;
    for (auto& c : view.children())
        if (auto* list = c->get<RowList>())
            return list;
    return nullptr;
}

// The lowest point of a shown subtree, in the frame of its parent (lists do not rotate their rows).
float lowest_point(const Object& o) {
    if (!o.active() || o.destroy_pending())
        return 1e9f;
    float lowest = o.position.y - std::abs(o.scale.y) * o.size.y / 2;
    for (auto& c : o.children())
        lowest = std::min(lowest, o.position.y + o.scale.y * lowest_point(*c));
    return lowest;
}

// Scrolls `view` as little as brings the span of centre `y` and half height `half` (in its frame, before
// scrolling) wholly into view: its top at the list's top when it is taller than the list.
void scroll_span_into_view(Object& view, float y, float half) {
    auto* sv = view.get<ScrollView>();
    if (!sv)
        return;
    const float edge = view.size.y / 2;
    float scroll = sv->scroll;
    if (y + half + scroll > edge || 2 * half > view.size.y)
        scroll = edge - y - half;
    else if (y - half + scroll < -edge)
        scroll = -edge - y + half;
    sv->scroll = std::clamp(scroll, 0.0f, max_scroll(view));
    if (auto* list = rows_in(view))
        list->sync();
}
} // namespace

float max_scroll(const Object& view) {
    float lowest = -view.size.y / 2;
    for (auto& c : view.children())
        lowest = std::min(lowest, lowest_point(*c));
    if (auto* list = rows_in(view))
        lowest = std::min(lowest, list->offset() + list->bottom());
    return std::max(0.0f, -view.size.y / 2 - lowest);
}

Object* enclosing_list(const Object& o) {
    for (Object* p = o.parent(); p; p = p->parent())
        if (p->get<ScrollView>())
            return p;
    return nullptr;
}

void scroll_by(Object& view, float dy) {
    auto* sv = view.get<ScrollView>();
    if (!sv)
        return;
    sv->scroll = std::clamp(sv->scroll + dy, 0.0f, max_scroll(view));
    if (auto* list = rows_in(view))
        list->sync();
}

void scroll_into_view(Object& view, const Object& o) {
    // The object's centre and half height in the list's frame, before scrolling.
    float y = 0, half = o.size.y / 2;
    for (const Object* a = &o; a && a != &view; a = a->parent()) {
        y = a->position.y + a->scale.y * y;
        half *= std::abs(a->scale.y);
    }
    scroll_span_into_view(view, y, half);
}

bool scroll_to_row(Object& rows, std::string_view name) {
    auto* list = rows.get<RowList>();
    const std::size_t i = list ? list->item_named(name) : std::string::npos;
    Object* view = list ? list->view() : nullptr;
    if (i == std::string::npos || !view)
        return false;
    scroll_span_into_view(*view, list->offset() + list->centre_of(i), list->half_pitch());
    return true;
}

} // namespace eng
