#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "platform/Object.h"

namespace eng {

// The one rebuild of an on-screen list of rows: drops every row under `parent`, then makes `count` rows from
// `row`, named `name` + "_" + the row's number from 1, stacked from the top of `parent` at `pitch` units, and
// lets `fill` set each one up (the row's object and its index from 0). The first `keep` children (a header block)
// stay, and the rows start below those of them that are shown.
void rebuild_rows(Object& parent, const Template& row, const std::string& name, std::size_t count, float pitch,
                  const std::function<void(Object& row, std::size_t index)>& fill, std::size_t keep = 0);

} // namespace eng
