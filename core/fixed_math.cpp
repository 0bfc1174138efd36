#include "core/fixed_math.h"

// The tables were computed once in double precision and are kept as data so that no
// library's trigonometry can change a result:
//   g_SinTable16[d]  = sin(d degrees) x 65536, truncated toward zero; entry 30 is 32768
//                      and entry 330 is -32767.
//   g_SinTableQ14[d] = sin(d degrees) x 16384 + 0.5, truncated toward zero; entries 47,
//                      159, 227, 270 and 339 are 11983, 5871, -11982, -16384 and -5870.
//   g_TanTable[d]    = tan(d degrees) x 1000, truncated; entry 45 is 1000 and entry 89
//                      is 57290.
//   g_DensityTable   = the standard atmosphere's density ratio every 500 m, 32767 = 1.0.

const int32_t g_SinTable16[361] = {
    0, 1143, 2287, 3429, 4571, 5711, 6850, 7986, 9120, 10252,
    11380, 12504, 13625, 14742, 15854, 16961, 18064, 19160, 20251, 21336,
    22414, 23486, 24550, 25606, 26655, 27696, 28729, 29752, 30767, 31772,
    32768, 33753, 34728, 35693, 36647, 37589, 38521, 39440, 40347, 41243,
    42125, 42995, 43852, 44695, 45525, 46340, 47142, 47929, 48702, 49460,
    50203, 50931, 51643, 52339, 53019, 53683, 54331, 54963, 55577, 56175,
    56755, 57319, 57864, 58393, 58903, 59395, 59870, 60326, 60763, 61183,
    61583, 61965, 62328, 62672, 62997, 63302, 63589, 63856, 64103, 64331,
    64540, 64729, 64898, 65047, 65176, 65286, 65376, 65446, 65496, 65526,
    65536, 65526, 65496, 65446, 65376, 65286, 65176, 65047, 64898, 64729,
    64540, 64331, 64103, 63856, 63589, 63302, 62997, 62672, 62328, 61965,
    61583, 61183, 60763, 60326, 59870, 59395, 58903, 58393, 57864, 57319,
    56755, 56175, 55577, 54963, 54331, 53683, 53019, 52339, 51643, 50931,
    50203, 49460, 48702, 47929, 47142, 46340, 45525, 44695, 43852, 42995,
    42125, 41243, 40347, 39440, 38521, 37589, 36647, 35693, 34728, 33753,
    32767, 31772, 30767, 29752, 28729, 27696, 26655, 25606, 24550, 23486,
    22414, 21336, 20251, 19160, 18064, 16961, 15854, 14742, 13625, 12504,
    11380, 10252, 9120, 7986, 6850, 5711, 4571, 3429, 2287, 1143,
    0, -1143, -2287, -3429, -4571, -5711, -6850, -7986, -9120, -10252,
    -11380, -12504, -13625, -14742, -15854, -16961, -18064, -19160, -20251, -21336,
    -22414, -23486, -24550, -25606, -26655, -27696, -28729, -29752, -30767, -31772,
    -32768, -33753, -34728, -35693, -36647, -37589, -38521, -39440, -40347, -41243,
    -42125, -42995, -43852, -44695, -45525, -46340, -47142, -47929, -48702, -49460,
    -50203, -50931, -51643, -52339, -53019, -53683, -54331, -54963, -55577, -56175,
    -56755, -57319, -57864, -58393, -58903, -59395, -59870, -60326, -60763, -61183,
    -61583, -61965, -62328, -62672, -62997, -63302, -63589, -63856, -64103, -64331,
    -64540, -64729, -64898, -65047, -65176, -65286, -65376, -65446, -65496, -65526,
    -65536, -65526, -65496, -65446, -65376, -65286, -65176, -65047, -64898, -64729,
    -64540, -64331, -64103, -63856, -63589, -63302, -62997, -62672, -62328, -61965,
    -61583, -61183, -60763, -60326, -59870, -59395, -58903, -58393, -57864, -57319,
    -56755, -56175, -55577, -54963, -54331, -53683, -53019, -52339, -51643, -50931,
    -50203, -49460, -48702, -47929, -47142, -46340, -45525, -44695, -43852, -42995,
    -42125, -41243, -40347, -39440, -38521, -37589, -36647, -35693, -34728, -33753,
    -32767, -31772, -30767, -29752, -28729, -27696, -26655, -25606, -24550, -23486,
    -22414, -21336, -20251, -19160, -18064, -16961, -15854, -14742, -13625, -12504,
    -11380, -10252, -9120, -7986, -6850, -5711, -4571, -3429, -2287, -1143,
    0,
};

constexpr int16_t g_SinTableQ14[361] = {
    0, 286, 572, 857, 1143, 1428, 1713, 1997, 2280, 2563, 2845, 3126,
    3406, 3686, 3964, 4240, 4516, 4790, 5063, 5334, 5604, 5872, 6138, 6402,
    6664, 6924, 7182, 7438, 7692, 7943, 8192, 8438, 8682, 8923, 9162, 9397,
    9630, 9860, 10087, 10311, 10531, 10749, 10963, 11174, 11381, 11585, 11786, 11983,
    12176, 12365, 12551, 12733, 12911, 13085, 13255, 13421, 13583, 13741, 13894, 14044,
    14189, 14330, 14466, 14598, 14726, 14849, 14968, 15082, 15191, 15296, 15396, 15491,
    15582, 15668, 15749, 15826, 15897, 15964, 16026, 16083, 16135, 16182, 16225, 16262,
    16294, 16322, 16344, 16362, 16374, 16382, 16384, 16382, 16374, 16362, 16344, 16322,
    16294, 16262, 16225, 16182, 16135, 16083, 16026, 15964, 15897, 15826, 15749, 15668,
    15582, 15491, 15396, 15296, 15191, 15082, 14968, 14849, 14726, 14598, 14466, 14330,
    14189, 14044, 13894, 13741, 13583, 13421, 13255, 13085, 12911, 12733, 12551, 12365,
    12176, 11982, 11786, 11585, 11381, 11174, 10963, 10749, 10531, 10311, 10087, 9860,
    9630, 9397, 9162, 8923, 8682, 8438, 8192, 7943, 7692, 7438, 7182, 6924,
    6664, 6402, 6138, 5871, 5604, 5334, 5063, 4790, 4516, 4240, 3964, 3686,
    3406, 3126, 2845, 2563, 2280, 1997, 1713, 1428, 1143, 857, 572, 286,
    0, -285, -571, -856, -1142, -1427, -1712, -1996, -2279, -2562, -2844, -3125,
    -3405, -3685, -3963, -4239, -4515, -4789, -5062, -5333, -5603, -5871, -6137, -6401,
    -6663, -6923, -7181, -7437, -7691, -7942, -8191, -8437, -8681, -8922, -9161, -9396,
    -9629, -9859, -10086, -10310, -10530, -10748, -10962, -11173, -11380, -11584, -11785, -11982,
    -12175, -12364, -12550, -12732, -12910, -13084, -13254, -13420, -13582, -13740, -13893, -14043,
    -14188, -14329, -14465, -14597, -14725, -14848, -14967, -15081, -15190, -15295, -15395, -15490,
    -15581, -15667, -15748, -15825, -15896, -15963, -16025, -16082, -16134, -16181, -16224, -16261,
    -16293, -16321, -16343, -16361, -16373, -16381, -16384, -16381, -16373, -16361, -16343, -16321,
    -16293, -16261, -16224, -16181, -16134, -16082, -16025, -15963, -15896, -15825, -15748, -15667,
    -15581, -15490, -15395, -15295, -15190, -15081, -14967, -14848, -14725, -14597, -14465, -14329,
    -14188, -14043, -13893, -13740, -13582, -13420, -13254, -13084, -12910, -12732, -12550, -12364,
    -12175, -11981, -11785, -11584, -11380, -11173, -10962, -10748, -10530, -10310, -10086, -9859,
    -9629, -9396, -9161, -8922, -8681, -8437, -8191, -7942, -7691, -7437, -7181, -6923,
    -6663, -6401, -6137, -5870, -5603, -5333, -5062, -4789, -4515, -4239, -3963, -3685,
    -3405, -3125, -2844, -2562, -2279, -1996, -1712, -1427, -1142, -856, -571, -285,
    0,
};

constexpr uint16_t g_TanTable[90] = {
    0, 17, 34, 52, 69, 87, 105, 122, 140, 158,
    176, 194, 212, 230, 249, 267, 286, 305, 324, 344,
    363, 383, 404, 424, 445, 466, 487, 509, 531, 554,
    577, 600, 624, 649, 674, 700, 726, 753, 781, 809,
    839, 869, 900, 932, 965, 1000, 1035, 1072, 1110, 1150,
    1191, 1234, 1279, 1327, 1376, 1428, 1482, 1539, 1600, 1664,
    1732, 1804, 1880, 1962, 2050, 2144, 2246, 2355, 2475, 2605,
    2747, 2904, 3077, 3270, 3487, 3732, 4010, 4331, 4704, 5144,
    5671, 6313, 7115, 8144, 9514, 11430, 14300, 19081, 28636, 57290,
};

const int16_t g_DensityTable[100] = {
    32767, 31234, 29755, 28331, 26959, 25638, 24367, 23145, 21970, 20842,
    19758, 18718, 17720, 16763, 15846, 14968, 14127, 13324, 12555, 11821,
    11120, 10451, 9813, 8928, 8254, 7631, 7055, 6523, 6030, 5575,
    5154, 4765, 4405, 4073, 3765, 3481, 3218, 2975, 2751, 2543,
    2351, 2174, 2010, 1858, 1718, 1588, 1468, 1357, 1255, 1160,
    1073, 992, 917, 848, 784, 724, 670, 619, 572, 529,
    489, 452, 418, 387, 357, 330, 305, 282, 261, 241,
    223, 206, 191, 176, 163, 151, 139, 129, 119, 110,
    102, 94, 87, 80, 74, 69, 64, 59, 54, 50,
    46, 43, 40, 37, 34, 31, 29, 27, 25, 25,
};

int32_t FixMul(int32_t a, int32_t b) {
    // Arithmetic shift of the signed product: rounds toward minus infinity.
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16);
}

int32_t FixDiv(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<int64_t>(a) * 65536 / b);
}

int32_t FixMulDiv(int32_t a, int32_t b, int32_t c) {
    return static_cast<int32_t>(static_cast<int64_t>(a) * b / c);
}

namespace {

// Interpolates the 16.16 table between degree d and d + 1 by r sixteen-bit units.
int32_t Interpolate16(int32_t d, int32_t r) {
    int32_t lo = g_SinTable16[d];
    int32_t step = g_SinTable16[d + 1] - lo;
    return lo + step * r * 90 / 16384;
}

}  // namespace

void SinCos16(int32_t angle, int32_t* sine, int32_t* cosine) {
    int32_t a = angle & 65535;
    int32_t d = a * 90 / 16384;          // whole degree, 0..359
    int32_t start = d * 16384 / 90;      // 16-bit angle where that degree begins
    int32_t r = a - start;               // 0..182
    int32_t e = d + 90;
    if (e >= 360) e -= 360;
    *sine = Interpolate16(d, r);
    *cosine = Interpolate16(e, r);
}

namespace {

// Every tenth of a degree of the 2.14 table, each between two whole degrees interpolated
// exactly as SinCosTenths defines it.
struct SinTenths {
    int16_t value[3600];
};
constexpr SinTenths MakeSinTenths() {
    SinTenths t{};
    for (int a = 0; a < 3600; ++a) {
        const int32_t d = a / 10, f = a % 10, lo = g_SinTableQ14[d];
        t.value[a] = static_cast<int16_t>(lo + f * (g_SinTableQ14[d + 1] - lo) / 10);
    }
    return t;
}
constexpr SinTenths kSinTenths = MakeSinTenths();

// For slopes 0..57289 in steps of 16: the largest degree whose tangent is at most the
// step's first slope. Two tangents are always more than 16 apart, so the degree of any
// slope is that entry or the next.
constexpr int kTanStep = 16;
constexpr int kTanSteps = 57290 / kTanStep + 1;
struct TanIndex {
    uint8_t degree[kTanSteps];
    // 2^40 / (span of degree d) + 1: x * that >> 40 is x / span for any x below 2^20.
    uint64_t reciprocal[89];
};
constexpr TanIndex MakeTanIndex() {
    TanIndex t{};
    int d = 0;
    for (int i = 0; i < kTanSteps; ++i) {
        while (d < 89 && g_TanTable[d + 1] <= i * kTanStep) ++d;
        t.degree[i] = static_cast<uint8_t>(d);
    }
    for (int k = 0; k < 89; ++k)
        t.reciprocal[k] = (uint64_t{1} << 40) / static_cast<uint64_t>(g_TanTable[k + 1] - g_TanTable[k]) + 1;
    return t;
}
constexpr bool TangentsFartherApartThanTheStep() {
    for (int k = 0; k < 89; ++k)
        if (g_TanTable[k + 1] - g_TanTable[k] <= kTanStep) return false;
    return true;
}
static_assert(TangentsFartherApartThanTheStep(), "the slope index needs at most one step on");
constexpr TanIndex kTanIndex = MakeTanIndex();

}  // namespace

void SinCosTenths(int16_t angle, int16_t* sine, int16_t* cosine) {
    int32_t a = angle % 3600;
    if (a < 0) a += 3600;
    int32_t c = a + 900;
    if (c >= 3600) c -= 3600;
    *sine = kSinTenths.value[a];
    *cosine = kSinTenths.value[c];
}

int16_t ArcTanTenths(int32_t slope) {
    if (slope == 0) return 0;
    // The magnitude is taken in 64 bits so that the most negative slope stays in range.
    int64_t m = slope < 0 ? -static_cast<int64_t>(slope) : slope;
    int32_t s = slope < 0 ? -1 : 1;
    if (m > 572900) return static_cast<int16_t>(900 * s);
    if (m >= 57290) return static_cast<int16_t>(890 * s);
    // hi: the largest degree whose tangent is at most m (below 89 here); round to the
    // nearer tenth between it and the next degree: (20 (m - below) / span + 1) / 2, the
    // quotient (below 2^20 / span) taken by the degree's reciprocal.
    int32_t hi = kTanIndex.degree[m / kTanStep];
    hi += g_TanTable[hi + 1] <= m ? 1 : 0;
    const uint64_t x = static_cast<uint64_t>(20 * (static_cast<int32_t>(m) - g_TanTable[hi]));
    const int32_t q = static_cast<int32_t>((x * kTanIndex.reciprocal[hi]) >> 40);
    int32_t tenths = (q + 1) / 2;
    return static_cast<int16_t>(s * (10 * hi + tenths));
}

int32_t AddAndWrap(int32_t amount, int16_t n, int16_t* counter) {
    int32_t s = amount + *counter;
    *counter = static_cast<int16_t>(s % n);
    return s / n;
}

int16_t GetDensityRatio(int32_t height) {
    // Below sea level the sea-level row applies; the table has no rows under it.
    if (height < 0) height = 0;
    int32_t q = height / 500;
    if (q > 98) q = 98;
    int32_t r = height % 500;
    int32_t sum = (500 - r) * g_DensityTable[q] + r * g_DensityTable[q + 1] + 8192;
    return static_cast<int16_t>(sum >> 14);
}
