#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "platform/Object.h"

namespace eng {

// The most rows one list holds: more than any screen scrolls through usefully (the local server sends at most 500
// friends). Rows past it are left out with a log line, so a huge answer costs no more than this many rows.
constexpr std::size_t kMaxRows = 500;

// The one rebuild of an on-screen list of rows: drops every row under `parent`, then makes `count` rows from
// `row`, named `name` + "_" + the row's number from 1, stacked from the top of `parent` at `pitch` units, and
// lets `fill` set each one up (the row's object and its index from 0). The first `keep` children (a header block)
// stay, and the rows start below those of them that are shown.
void rebuild_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, float pitch,
                  const std::function<void(Object& row, std::size_t index)>& fill, std::size_t keep = 0);
// Adds `count` rows below the rows `parent` has, numbered on from its children, then lays the whole list out once
// from the top (rows being destroyed take no place). Rows past kMaxRows are left out as in a rebuild.
void append_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, float pitch,
                 const std::function<void(Object& row, std::size_t index)>& fill);
// How many rows the two calls above have placed so far: the work lists did, for tests and benchmarks.
std::size_t rows_placed();

// What a list says while it has no rows ("No friends yet"): a label "Empty_Text" beside the rows' container
// (under its parent, so that no rebuild drops it), shown while `rows` has no shown child and `text` is not empty.
void say_when_empty(Object& rows, const std::string& text);

// How far a list (an object with a ScrollView) scrolls: the extent of its shown content below its bottom edge.
float max_scroll(const Object& view);
// The list that `o` lies in: its nearest ancestor with a ScrollView, or nullptr.
Object* enclosing_list(const Object& o);
// Scrolls a list by `dy` canvas units (positive: toward its end, as a drag upwards does), within its range.
void scroll_by(Object& view, float dy);
// Scrolls the list `o` lies in as little as brings `o` wholly into view (its top, when it is taller than the list).
void scroll_into_view(Object& view, const Object& o);

} // namespace eng
