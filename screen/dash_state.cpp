/*
 * Maps a vehicle to its dash family and file name, and keeps the gauge mask and the buffer sizes
 * that go with it.
 */
#include "screen/dash_state.h"

#include <new>

#include "aircraft/aircraft_types.h"
#include "render/view_setup.h"

uint32_t g_DashGaugeMask = 0;
uint32_t g_DashFileMask = 0;

// The order of the tests decides: a station other than 0 gives 4 whatever the type, and jet
// handling wins over the capability bits.
int DashFamilyOfType(int type, int station) {
    if (station != 0) return 4;
    const PlaneData* d = GetPlaneData(type);
    if (d && (d->handling & kHandlingJet)) return 2;
    const uint32_t caps = GetPlaneCapabilities(type);
    if (caps & kCapGroundVehicle) return 3;
    if (caps & kCapGreatWar) return 1;
    if (type == 19 || type == 20) return 5;
    return 0;
}

std::string DashFileName(int family, int windowSize) {
    static const char* const kNames[6] = {"wwii___x.dsh", "wwi____x.dsh", "jet____x.dsh",
                                          "veh____x.dsh", "gun____x.dsh", "sky____x.dsh"};
    std::string n = kNames[family >= 0 && family < 6 ? family : 0];
    // Character 7 is the x in each name. Sizes 0 to 3 give their digit and others give 4.
    n[7] = static_cast<char>('0' + (windowSize >= 0 && windowSize <= 3 ? windowSize : 4));
    return n;
}

size_t DashBufferSize(int gaugeType, int width, int height) {
    const int w = width < 0 ? 0 : width, h = height < 0 ? 0 : height;
    switch (gaugeType) {
    case 0: case 1: case 8: return static_cast<size_t>(w > h ? w : h);
    case 6: return static_cast<size_t>(w) * 4;
    case 7: return static_cast<size_t>(h) * 4;
    default: return 0;
    }
}

bool GrowDashBuffer(int gauge, std::vector<uint8_t>* buffer, size_t size) {
    // With 3D hardware the size is tripled before the bound is checked, so there the largest
    // request that passes is 262144 bytes.
    const size_t want = g_Hardware3D ? size * 3 : size;
    if (buffer->size() >= want) return true;
    bool ok = want <= kMaxDashBuffer;
    if (ok) {
        try {
            // The new buffer is zeroed and replaces the old one, whose contents are not carried
            // over.
            std::vector<uint8_t>(want, 0).swap(*buffer);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        buffer->clear();
        if (gauge >= 0 && gauge < kDashGauges) g_DashGaugeMask &= ~(1u << gauge);
    }
    return ok;
}

void CheckFullDashAllowed(int type) {
    if (GetPlaneCapabilities(type) & kCapNoAirGauges) g_DashGaugeMask &= ~(1u << kFullDashGauge);
}

void RestoreDashMask(int type) {
    g_DashGaugeMask = g_DashFileMask;
    CheckFullDashAllowed(type);
}
