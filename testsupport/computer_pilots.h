// The computer pilots stepped on their own, as the tests and the benchmarks fly them without
// the flight's tick: every computer-flown aircraft's update, then the group walk.
#pragma once

#include <cstdint>

namespace testsupport {

void UpdateComputerPilots(uint32_t now);

}  // namespace testsupport
