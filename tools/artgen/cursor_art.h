// The program's cursors from their text source (data/art/cursors.txt).
#pragma once

#include <string>

namespace artgen {

// Writes "cursor<resource>.cur" into dir for each cursor of the source file; false with
// *error set on a bad source or a file that cannot be written.
bool WriteCursors(const std::string& source, const std::string& dir, std::string* error);

}  // namespace artgen
