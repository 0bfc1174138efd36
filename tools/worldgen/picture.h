// A picture of a theater from above: relief, water, rivers, railways and the sites with
// their names, as a PNG file.
#pragma once

#include <string>

#include "tools/worldgen/theater_source.h"

namespace worldgen {

bool WriteTheaterPicture(const TheaterSource& t, const Relief& relief, const std::string& path);
// The theater's map of the head-to-head set-up: size x size pixels, 8-bit, its airfields
// numbered and named.
bool WriteTheaterMap(const TheaterSource& t, const Relief& relief, int size, const std::string& path);

}  // namespace worldgen
