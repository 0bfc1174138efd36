// The own aircraft's side of the in-flight link that needs no line format: the link
// statistics and their warnings, and the attitude sent while the player mans a flexible gun. The line writer and sender are the stream's, reached
// through FlightSeams.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Counters of lines sent, acknowledged, received good and rejected. After more than 180
// sent lines Check returns the warnings due and resets the counters.
struct LinkStatistics {
    int32_t sent = 0, acknowledged = 0, good = 0, rejected = 0;
    int32_t ackPercent = 0, goodPercent = 0;
    std::vector<std::string> Check();
};

// Heading and pitch (tenths of a degree, 0..3599) of an aim vector (x, y, z).
void AimAttitude(int32_t x, int32_t y, int32_t z, int16_t* heading, int16_t* pitch);
