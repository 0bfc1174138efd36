// The aircraft type catalogue read from a copy of "planes.txt" given by path, for the tests
// and the tools that fly edited data without a rebuild (the program reads its built-in copy).
#pragma once

#include <string>

namespace testsupport {

// Returns 0 on success; on failure -1, the loaded catalogue (if any) unchanged and `error`
// naming the file and line ("planes.txt:12: ...").
int LoadPlaneCatalogueFile(const std::string& path, std::string* error);

}  // namespace testsupport
