#pragma once
// The crew stations' views of the aircraft shapes, the table the shape tool writes beside the
// shape files (kStationViewsFile), little-endian: the tag "STV1", a 16-bit entry count, then
// per entry the shape file number and the crew station index (16-bit each), the station's eye
// offsets for the software and for the hardware renderer (3 x 16-bit each: depth, left, up,
// in units of 2/3 world unit, as the camera scales them), its heading and pitch offsets
// (16-bit, tenths of a degree), its flag byte and its mask of cockpit art views.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/camera.h"

inline constexpr char kStationViewsFile[] = "stations.dat";
inline constexpr char kStationViewsTag[4] = {'S', 'T', 'V', '1'};
inline constexpr size_t kStationViewsHeadBytes = 6;
inline constexpr size_t kStationViewEntryBytes = 22;

struct StationViewEntry {
    int16_t shapeFile = 0;
    int16_t station = 0;
    StationView view;
};

// The entries of a table; false, with `out` empty, for bytes that are not one (another tag,
// a body shorter or longer than its count says, a station index below 0).
bool ParseStationViews(const uint8_t* data, size_t size, std::vector<StationViewEntry>* out);
