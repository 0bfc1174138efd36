/*
 * Turns the link's line counts into warning texts, and an aim vector into heading and pitch in
 * tenths of a degree. Each angle starts as the arc tangent of an absolute slope in thousandths and
 * is then mirrored into its quadrant by the signs of the components.
 */
#include "flight/flight_link.h"

#include <cstdlib>

#include "core/fixed_math.h"
#include "sim/model/flight_model.h"

std::vector<std::string> LinkStatistics::Check() {
    std::vector<std::string> warnings;
    if (sent <= 180) return warnings;
    ackPercent = acknowledged * 100 / sent;
    if (acknowledged * 2 < sent) warnings.emplace_back("Noisy outgoing line consider redialing");
    const int32_t received = good + rejected;
    if (received < 18) warnings.emplace_back("Poor host response");
    goodPercent = received > 0 ? good * 100 / received : 0;
    if (goodPercent < 75 && received > 10) warnings.emplace_back("Noisy incoming line consider redialing");
    sent = acknowledged = good = rejected = 0;
    return warnings;
}

namespace {

int32_t Slope(int64_t num, int64_t den) {
    int64_t v = std::llabs(num * 1000 / den);
    return static_cast<int32_t>(v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
}

int16_t Wrap3600(int32_t a) {
    a %= 3600;
    if (a < 0) a += 3600;
    return static_cast<int16_t>(a);
}

}  // namespace

void AimAttitude(int32_t x, int32_t y, int32_t z, int16_t* heading, int16_t* pitch) {
    int32_t h;
    if (x == 0) {
        h = 900;
    } else {
        h = ArcTanTenths(Slope(y, x));
        // With x = -1000 and y = -1000 the slope of 1000 gives 450, this line makes it 1350, and
        // the mirroring for negative y makes it 2250.
        if (x < 0) h = 1800 - h;
    }
    if (y < 0) h = 3600 - h;
    const int32_t l = IntRoot(static_cast<int64_t>(x) * x + static_cast<int64_t>(y) * y);
    int32_t p;
    if (l == 0) {
        p = z < 0 ? -900 : 900;
    } else {
        p = ArcTanTenths(Slope(z, l));
        if (z < 0) p = 3600 - p;
    }
    *heading = Wrap3600(h);
    *pitch = Wrap3600(p);
}
