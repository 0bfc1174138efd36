// The own aircraft's side of the in-flight link that needs no line format: the ring of
// position samples sent, the link statistics and their warnings, and the attitude sent while
// the player mans a flexible gun. The line writer and sender are the stream's, reached
// through FlightSeams.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PositionSample {
    uint16_t sequence = 0;
    int32_t x = 0, y = 0, z = 0;  // fine x, fine y, altitude x 64 / 312
};

// Nine places, one always free: holds eight; a new sample over a full ring drops the oldest.
class PositionSampleRing {
public:
    static constexpr int kPlaces = 9;
    void Clear() { read_ = write_ = 0; }
    void Put(const PositionSample& s);
    int Size() const { return (write_ - read_ + kPlaces) % kPlaces; }
    // The sample sent with `sequence`, if still held.
    std::optional<PositionSample> Find(uint16_t sequence) const;
    const PositionSample& Oldest() const { return ring_[static_cast<size_t>(read_)]; }

private:
    std::array<PositionSample, kPlaces> ring_{};
    int read_ = 0, write_ = 0;
};

// Counters of lines sent, acknowledged, received good and rejected. After more than 180
// sent lines Check returns the warnings due and resets the counters.
struct LinkStatistics {
    int32_t sent = 0, acknowledged = 0, good = 0, rejected = 0;
    int32_t ackPercent = 0, goodPercent = 0;
    std::vector<std::string> Check();
};

// Heading and pitch (tenths of a degree, 0..3599) of an aim vector (x, y, z).
void AimAttitude(int32_t x, int32_t y, int32_t z, int16_t* heading, int16_t* pitch);
