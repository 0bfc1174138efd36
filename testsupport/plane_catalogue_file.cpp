/*
 * Loads a catalogue file into memory and hands its text to ParsePlaneCatalogue.
 */
#include "testsupport/plane_catalogue_file.h"

#include <fstream>
#include <sstream>

#include "aircraft/aircraft_types.h"

namespace testsupport {

int LoadPlaneCatalogueFile(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = path + ": cannot open the file";
        return -1;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    // The parser gets the bare file name, so "data/planes.txt" is passed as "planes.txt".
    std::string name = path;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return ParsePlaneCatalogue(ss.str(), name, error);
}

}  // namespace testsupport
