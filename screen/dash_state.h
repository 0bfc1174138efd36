// The dash's family, file name, gauge mask and the gauges' work buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kDashGauges = 22;
constexpr int kFullDashGauge = 21;  // the horizon instrument's bit in the mask

extern uint32_t g_DashGaugeMask;   // bit n: gauge n is drawn
extern uint32_t g_DashFileMask;    // the mask as read from the dash file


// 0 piston, 1 biplane, 2 jet, 3 ground vehicle, 4 gunner, 5 skydiver.
int DashFamilyOfType(int type, int station);
// "wwii___2.dsh" and its siblings for the flight window size index.
std::string DashFileName(int family, int windowSize);

// A gauge's work buffer: kept when big enough, else replaced; an allocation that fails
// clears the gauge's bit. Sizes above the bound are refused the same way.
constexpr size_t kMaxDashBuffer = 1024 * 768;
bool GrowDashBuffer(int gauge, std::vector<uint8_t>* buffer, size_t size);
// The buffer size a gauge of this type and size needs (0 none).
size_t DashBufferSize(int gaugeType, int width, int height);

// Vehicle types without aircraft gauges lose the horizon instrument. Runs after the dash
// mask is set by a load, so that the load does not give the bit back.
void CheckFullDashAllowed(int type);
// The mask after a load: from the file, then the type's own restrictions.
void RestoreDashMask(int type);
