/*
 * Decodes the station view table from raw bytes, checking the tag and the exact size before any
 * entry is read. The result is handed over only when all entries pass.
 */
#include "render/station_views.h"

#include <cstring>

namespace {

// The bytes join as 0..65535 and are then narrowed to signed, so FF FF reads as -1.
int16_t Word(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool ParseStationViews(const uint8_t* data, size_t size, std::vector<StationViewEntry>* out) {
    out->clear();
    if (!data || size < kStationViewsHeadBytes || std::memcmp(data, kStationViewsTag, 4) != 0) return false;
    // The uint16_t cast keeps counts above 32767 from turning negative.
    const size_t count = static_cast<uint16_t>(Word(data + 4));
    if (size != kStationViewsHeadBytes + count * kStationViewEntryBytes) return false;
    std::vector<StationViewEntry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + kStationViewsHeadBytes + i * kStationViewEntryBytes;
        StationViewEntry& e = entries[i];
        e.shapeFile = Word(p);
        e.station = Word(p + 2);
        // Entries are still local here, so a refusal leaves out empty.
        if (e.station < 0) return false;
        for (int k = 0; k < 3; ++k) {
            e.view.eyeSoftware[k] = Word(p + 4 + 2 * k);
            e.view.eyeHardware[k] = Word(p + 10 + 2 * k);
        }
        e.view.headingOffset = Word(p + 16);
        e.view.pitchOffset = Word(p + 18);
        e.view.flags = p[20];
        e.view.artMask = p[21];
    }
    *out = std::move(entries);
    return true;
}
