#pragma once
#include <string>

namespace eng {

// Whole-file writes that a kill cannot cut: a temporary file beside the target (mode 0600, only the user may read
// it), fsync, rename. False with `error` set when it could not be written; the old file then stands.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);

} // namespace eng
