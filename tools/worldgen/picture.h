// A picture of a theater from above: relief, water, rivers, railways and the sites with
// their names, as a PNG file.
#pragma once

#include <string>

#include "tools/worldgen/theater_source.h"

namespace worldgen {

bool WriteTheaterPicture(const TheaterSource& t, const Relief& relief, const std::string& path);

}  // namespace worldgen
