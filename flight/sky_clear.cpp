// Kept apart from the squad orders: the in-flight line's and the computer pilots' headers
// each declare their own visibility ranges.
#include <algorithm>

#include "flight/squad_orders.h"
#include "net/pkt_stream.h"
#include "sim/model/aircraft_table.h"

bool SkyClearOfTargets(const PktStreamState& stream, const Aircraft& own) {
    // The grid's rows run along x, its columns along y, in 32768-unit cells from its origin
    // inside the sector the stream last named.
    const int32_t x = (own.posX - stream.sectorX * 1048576) / 32768 - stream.gridOriginX;
    const int32_t y = (own.posY - stream.sectorY * 1048576) / 32768 - stream.gridOriginY;
    auto clamp = [](int32_t v) { return std::clamp<int32_t>(v, 0, kPktGridSize - 1); };
    const int32_t r0 = clamp(x - 1), r1 = clamp(x + 1), c0 = clamp(y - 1), c1 = clamp(y + 1);
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            const PktSectorCell& e = stream.grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (e.values[0] > 0 || e.values[2] > 0) return false;
        }
    return true;
}
