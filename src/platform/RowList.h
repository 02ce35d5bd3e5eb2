#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

namespace eng {

// The most items one list holds. Rows are built only while in view, so this bounds the plain data a hostile answer
// can make a list keep, not the widgets; items past it are left out with a log line.
constexpr std::size_t kMaxRows = 10000;

// Sets up row `row` to show item `index` (from 0) of its batch. A row widget is reused for other items as the list
// scrolls, so a fill sets everything it may change; it keeps its own copy of the items' data.
using RowFill = std::function<void(Object& row, std::size_t index)>;

// The rows of an on-screen list (on the object with the ScrollView). Every item is plain data; only the items in
// view, and a margin of a couple of rows, have a row widget, bound to its item as it comes into view and given to
// another as it leaves. A row is named after its item ("Friend_List_Row_12" for the 12th item of the list), never
// after the widget that happens to show it.
class RowList : public Component {
public:
    // Items of one template: a rebuild makes one batch, each append one more.
    struct Batch {
        Template row;
        std::string name;
        RowFill fill;
    };

    std::size_t size() const { return items_.size(); }
    std::size_t built() const { return rows_.size(); }
    // The item a row name names ("Friend_List_Row_12": the 12th), or npos.
    std::size_t item_named(std::string_view name) const;
    // The scroll view the rows lie in: the list's own object, or the nearest one around it; nullptr when none.
    Object* view() const;
    // Where the list's centre sits in the view's frame (a container of the rows inside the view).
    float offset() const;
    // Where item `i` sits, in the list's frame before scrolling: its centre and half height.
    float centre_of(std::size_t i) const;
    float half_pitch() const { return pitch_ / 2; }
    // The lowest edge of the items, in the list's frame before scrolling.
    float bottom() const;

    // Binds and lays out the rows the current scroll shows; run after the items or the scroll changed.
    void sync();

    // The list's items start over (laid out at `pitch`, below the first `keep` children); rows stay for reuse.
    void restart(float pitch, std::size_t keep);
    // Adds up to `count` items of a new batch, as many as kMaxRows leaves room for.
    void add(const Template& row, const std::string& name, std::size_t count, RowFill fill);
    // Takes out the item whose key is `key`, if it is still listed.
    void remove(std::uint64_t key);
    // Lets go of every row and item.
    void clear();
    // The key of the item `row` shows; 0 when it shows none.
    std::uint64_t key_of(const Object& row) const;

private:
    struct Item {
        std::uint32_t batch;
        std::uint32_t index; // within its batch
        std::uint64_t key;   // unique for the list's life: a late removal finds its own item or none
    };
    struct Row {
        Object* object;
        std::uint64_t key;
        std::size_t at;   // the item's place it is named and laid out for
        std::string kind; // the batch name of its template: only a row of the same kind is reused
    };

    float top() const;
    void bind(Row& row, std::size_t at, bool fill);

    std::vector<Batch> batches_;
    std::vector<Item> items_;
    std::vector<Row> rows_;
    std::uint64_t next_key_ = 1;
    float pitch_ = 80;
    std::size_t keep_ = 0; // children ahead of the rows that stay (a header block)
};

// The one rebuild of an on-screen list of rows: the list under `parent` gets `count` items shown by rows made from
// `row`, named `name` + "_" + the item's number from 1, stacked from the top of `parent` at `pitch` units, each set
// up by `fill`. The first `keep` children (a header block) stay, and the rows start below those of them that are
// shown. Rows of the same name are reused; the list goes back to its top.
void rebuild_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, float pitch,
                  RowFill fill, std::size_t keep = 0);
// Adds `count` items below the items `parent` lists, numbered on from them.
void append_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, float pitch,
                 RowFill fill);
// Lets go of a list's rows and items, with their data (a closed screen), and gives the heap back to the system.
void drop_rows(Object& parent);
// Takes the item that `row` shows out of its list `delay` seconds from now (the rows below move up), or destroys
// `row` when it is in no list.
void remove_row(Object& row, double delay);
// How many rows the lists have bound to an item so far: the work lists did, for tests and benchmarks.
std::size_t rows_placed();

// What a list says while it has no rows ("No friends yet"): a label "Empty_Text" beside the rows' container
// (under its parent, so that no rebuild drops it), shown while `rows` lists nothing and `text` is not empty.
void say_when_empty(Object& rows, const std::string& text);

// How far a list (an object with a ScrollView) scrolls: the extent of its content below its bottom edge.
float max_scroll(const Object& view);
// The list that `o` lies in: its nearest ancestor with a ScrollView, or nullptr.
Object* enclosing_list(const Object& o);
// Scrolls a list by `dy` canvas units (positive: toward its end, as a drag upwards does), within its range.
void scroll_by(Object& view, float dy);
// Scrolls the list `o` lies in as little as brings `o` wholly into view (its top, when it is taller than the list).
void scroll_into_view(Object& view, const Object& o);
// Scrolls the view of the list `rows` as little as brings its item named `name` into view, so that its row is
// built; false when the list has no such item.
bool scroll_to_row(Object& rows, std::string_view name);

} // namespace eng
