/*
 * Pins the lookup tables and the fixed-point routines to exact values. The sine and tangent tables
 * are compared entry by entry with a formula plus a few exceptions, and each table also has a
 * checksum, so a changed entry is caught even where no formula covers it. The routines get
 * hand-picked edge cases, and the interpolating ones also run over a wide input range against
 * checksums. Scales differ by routine: 65536, 16384 or 1000 stands for 1.
 */
#include "core/fixed_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// FNV-1a over the entries' little-endian bytes at their stored width.
template <typename T>
uint32_t Fnv(const T* values, size_t count) {
    uint32_t h = 0x811c9dc5u;
    for (size_t i = 0; i < count; ++i) {
        uint64_t v = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(values[i]));
        for (size_t b = 0; b < sizeof(T); ++b) {
            h ^= static_cast<uint8_t>(v >> (8 * b));
            h *= 0x01000193u;
        }
    }
    return h;
}

TEST(FixedMathTables, SinTable16FollowsTruncatedSineWithItsTwoExceptions) {
    for (int d = 0; d <= 360; ++d) {
        // The cast drops the fraction: in double, the sine of 30 degrees falls just short of 0.5
        // and would give 32767, where the table has 32768.
        int32_t expected = static_cast<int32_t>(std::sin(d * kPi / 180) * 65536);
        if (d == 30) expected = 32768;
        if (d == 330) expected = -32767;
        EXPECT_EQ(g_SinTable16[d], expected) << "degree " << d;
    }
    EXPECT_EQ(g_SinTable16[0], 0);
    EXPECT_EQ(g_SinTable16[90], 65536);
    EXPECT_EQ(g_SinTable16[180], 0);
    EXPECT_EQ(g_SinTable16[270], -65536);
    EXPECT_EQ(g_SinTable16[360], 0);
    EXPECT_EQ(Fnv(g_SinTable16, 361), 0x9f132c55u);
}

TEST(FixedMathTables, SinTableQ14FollowsRoundedSineWithItsExceptions) {
    const std::vector<std::pair<int, int16_t>> exceptions = {
        {47, 11983}, {159, 5871}, {227, -11982}, {270, -16384}, {339, -5870}};
    for (int d = 0; d <= 360; ++d) {
        // Adding 0.5 and cutting rounds positive values to the nearest, but moves negative ones
        // toward zero: -16384 + 0.5 becomes -16383, so 270 needs its exception.
        int16_t expected = static_cast<int16_t>(std::sin(d * kPi / 180) * 16384 + 0.5);
        for (auto [deg, value] : exceptions)
            if (deg == d) expected = value;
        EXPECT_EQ(g_SinTableQ14[d], expected) << "degree " << d;
    }
    EXPECT_EQ(g_SinTableQ14[90], 16384);
    EXPECT_EQ(g_SinTableQ14[30], 8192);
    EXPECT_EQ(g_SinTableQ14[360], 0);
    EXPECT_EQ(Fnv(g_SinTableQ14, 361), 0xf53ec245u);
}

TEST(FixedMathTables, TanTableFollowsTruncatedTangentWithItsExceptions) {
    for (int d = 0; d < 90; ++d) {
        // Tangents are in thousandths and need the unsigned type, since 57290 is above the int16_t
        // limit. The table stops at 89 because 90 degrees has no tangent.
        uint16_t expected = static_cast<uint16_t>(std::tan(d * kPi / 180) * 1000);
        if (d == 45) expected = 1000;
        if (d == 89) expected = 57290;
        EXPECT_EQ(g_TanTable[d], expected) << "degree " << d;
    }
    EXPECT_EQ(g_TanTable[1], 17);
    EXPECT_EQ(g_TanTable[88], 28636);
    EXPECT_EQ(Fnv(g_TanTable, 90), 0x8d972f4du);
}

TEST(FixedMathTables, DensityTablePinned) {
    EXPECT_EQ(g_DensityTable[0], 32767);
    EXPECT_EQ(g_DensityTable[23], 8928);
    EXPECT_EQ(g_DensityTable[98], 25);
    EXPECT_EQ(g_DensityTable[99], 25);
    for (int k = 1; k < 100; ++k) EXPECT_LE(g_DensityTable[k], g_DensityTable[k - 1]);
    EXPECT_EQ(Fnv(g_DensityTable, 100), 0x06c7d022u);
}

TEST(FixedMath, FixMulRoundsTowardMinusInfinityAndKeepsLow32Bits) {
    struct Case { int32_t a, b, expected; };
    // 65536 is 1.0 here, so 3.0 x -0.5 gives -98304, which is -1.5.
    const Case cases[] = {
        {-1, 1, -1},  // -1/65536 x 1/65536: the shift rounds down, not to 0
        {1, -1, -1},
        {1, 1, 0},
        {65536, 65536, 65536},
        {-65536, 98304, -98304},
        {3 * 65536, -(65536 / 2), -98304},
        {0x40000000, 0x40000000, 0},  // 2^44: only the low 32 bits are kept
        {0x7fffffff, 65536, 0x7fffffff},
    };
    for (const Case& c : cases) EXPECT_EQ(FixMul(c.a, c.b), c.expected) << c.a << " x " << c.b;
}

TEST(FixedMath, FixDivAndFixMulDivTruncateTowardZero) {
    EXPECT_EQ(FixDiv(1, 3), 21845);
    EXPECT_EQ(FixDiv(-1, 3), -21845);
    // -65536 / 131072 is -0.5 and goes to 0, where a shift as in FixMul would give -1.
    EXPECT_EQ(FixDiv(-1, 131072), 0);
    EXPECT_EQ(FixDiv(3 << 16, 2 << 16), 98304);
    EXPECT_EQ(FixDiv(0x7fff, 1), 0x7fff0000);  // the dividend is formed in 64 bits
    EXPECT_EQ(FixMulDiv(-1, 1, 2), 0);
    EXPECT_EQ(FixMulDiv(7, -3, 2), -10);
    EXPECT_EQ(FixMulDiv(100000, 100000, 1000), 10000000);  // 64-bit product
}

TEST(FixedMath, SinCos16AtQuadrantBoundaries) {
    struct Case { int32_t angle, sine, cosine; };
    // 65536 is a full turn: 16384 is 90 degrees, 8192 is 45. At 65535 the result is -1 though the
    // true sine is about -6, within the 8 units allowed over the whole range below.
    const Case cases[] = {
        {0, 0, 65536},         {16384, 65536, 0},        {32768, 0, -65536},
        {49152, -65536, 0},    {8192, 46340, 46340},     {65535, -1, 65535},
        {65536 + 16384, 65536, 0},  // only the low 16 bits count
        {-16384, -65536, 0},
    };
    for (const Case& c : cases) {
        // No case expects 7, so an output left unwritten would show.
        int32_t s = 7, co = 7;
        SinCos16(c.angle, &s, &co);
        EXPECT_EQ(s, c.sine) << c.angle;
        EXPECT_EQ(co, c.cosine) << c.angle;
    }
}

// Every result of the interpolating routines over their whole input range, pinned by a
// checksum taken from a separate model of the same steps.
TEST(FixedMath, InterpolatedResultsPinnedOverTheirWholeRange) {
    std::vector<int32_t> sc16;
    for (int32_t a = 0; a < 65536; ++a) {
        int32_t s, c;
        SinCos16(a, &s, &c);
        double rad = a * 2 * kPi / 65536;
        // The degree steps start at truncated 16-bit angles, so a result may stray a
        // few units from the true sine.
        ASSERT_NEAR(s, std::sin(rad) * 65536, 8.0) << a;
        ASSERT_NEAR(c, std::cos(rad) * 65536, 8.0) << a;
        sc16.push_back(s);
        sc16.push_back(c);
    }
    EXPECT_EQ(Fnv(sc16.data(), sc16.size()), 0xe55e3ad9u);

    std::vector<int16_t> tenths;
    for (int16_t a = 0; a < 3600; ++a) {
        int16_t s, c;
        SinCosTenths(a, &s, &c);
        tenths.push_back(s);
        tenths.push_back(c);
    }
    EXPECT_EQ(Fnv(tenths.data(), tenths.size()), 0x0294d7edu);

    std::vector<int16_t> atan;
    for (int32_t m = 0; m <= 60000; ++m) atan.push_back(ArcTanTenths(m));
    EXPECT_EQ(Fnv(atan.data(), atan.size()), 0x9b3137a9u);

    std::vector<int16_t> density;
    for (int32_t h = 0; h <= 50000; ++h) density.push_back(GetDensityRatio(h));
    EXPECT_EQ(Fnv(density.data(), density.size()), 0x7400a1eeu);
}

TEST(FixedMath, SinCosTenthsWrapsAndInterpolates) {
    struct Case { int16_t angle, sine, cosine; };
    // Angles are tenths of a degree and 16384 is 1.0. For 3599, nine tenths of the way from entry
    // 359, -285, to entry 360, 0, is -28.5, and -29 is expected.
    const Case cases[] = {
        {0, 0, 16384}, {900, 16384, 0}, {1800, 0, -16384}, {2700, -16384, 0},
        {300, 8192, 14189},
        {3599, -29, 16383},  // between entries 359 and 360
    };
    for (const Case& c : cases) {
        int16_t s, co;
        SinCosTenths(c.angle, &s, &co);
        EXPECT_EQ(s, c.sine) << c.angle;
        EXPECT_EQ(co, c.cosine) << c.angle;
    }
    // Angles outside 0..3599 give the same pair as their equivalent inside.
    const std::pair<int16_t, int16_t> same[] = {{-10, 3590}, {3600, 0}, {-3600, 0},
                                                {32767, 367}, {-32768, 3232}, {7201, 1}};
    // Angles repeat every 3600: 32767 - 9 x 3600 = 367 and -32768 + 10 x 3600 = 3232.
    for (auto [outside, inside] : same) {
        int16_t s1, c1, s2, c2;
        SinCosTenths(outside, &s1, &c1);
        SinCosTenths(inside, &s2, &c2);
        EXPECT_EQ(s1, s2) << outside;
        EXPECT_EQ(c1, c2) << outside;
    }
}

TEST(FixedMath, ArcTanTenthsSteps) {
    struct Case { int32_t slope; int16_t tenths; };
    // Slopes are in thousandths, results in tenths of a degree. In the first degree 17 thousandths
    // make 10 tenths, so 9 gives 90 / 17 = 5.3, rounded to 5, and 1 gives 0.6, rounded to 1. The
    // last table slope, 57290, gives 890, and so does ten times that; one more gives 900.
    const Case cases[] = {
        {0, 0},          {1000, 450},     {-1000, -450},  {17, 10},       {60000, 890},
        {600000, 900},   {57290, 890},    {57289, 890},   {572900, 890},  {572901, 900},
        {-572901, -900}, {1, 1},          {9, 5},         {2147483647, 900},
        {-2147483647 - 1, -900},  // the most negative slope keeps its sign
    };
    for (const Case& c : cases) EXPECT_EQ(ArcTanTenths(c.slope), c.tenths) << c.slope;
}

TEST(FixedMath, ArcTanTenthsIsMonotonicOddAndNearTheArctangent) {
    int16_t previous = 0;
    for (int32_t m = 0; m <= 60000; ++m) {
        int16_t t = ArcTanTenths(m);
        ASSERT_GE(t, previous) << m;
        ASSERT_EQ(ArcTanTenths(-m), -t) << m;
        // Linear steps between whole degrees: within a tenth or so, a little more near 90.
        if (m < 57290) {
            ASSERT_NEAR(t, std::atan(m / 1000.0) * 1800 / kPi, m < 20000 ? 1.3 : 2.3) << m;
        }
        previous = t;
    }
}

TEST(FixedMath, AddAndWrapKeepsTheRemainder) {
    // AddAndWrap returns the sum divided by the limit and leaves the remainder in the counter:
    // 3590 + 20 = 3610 gives 1 and 10.
    int16_t counter = 3590;
    EXPECT_EQ(AddAndWrap(20, 3600, &counter), 1);
    EXPECT_EQ(counter, 10);
    counter = 0;
    EXPECT_EQ(AddAndWrap(-3600, 3600, &counter), -1);
    EXPECT_EQ(counter, 0);
    counter = 0;
    // -5 / 60 goes to 0, so no wrap is counted and the counter may rest below zero, not just in 0
    // to 59.
    EXPECT_EQ(AddAndWrap(-5, 60, &counter), 0);
    EXPECT_EQ(counter, -5);  // the remainder takes the sign of the sum

    // As a rate divider it loses nothing over many calls.
    counter = 0;
    int64_t carried = 0, total = 0;
    for (int i = 0; i < 1000; ++i) {
        int32_t amount = (i * 37) % 101 - 20;
        total += amount;
        carried += AddAndWrap(amount, 480, &counter);
    }
    EXPECT_EQ(carried * 480 + counter, total);
}

TEST(FixedMath, GetDensityRatio) {
    struct Case { int32_t height; int16_t ratio; };
    // Ratios are in thousandths of the sea-level value. 250 lies halfway between 1000 and 953, at
    // 976.5, and gives 977. The last table entries, 25 of 32767, come to 0.76 and give 1, so great
    // heights do not reach 0.
    const Case cases[] = {
        {0, 1000}, {500, 953}, {250, 977}, {49000, 1}, {49999, 1}, {60000, 1}, {2147483647, 1},
        {-1, 1000}, {-100000, 1000},  // below sea level: the sea-level row
    };
    for (const Case& c : cases) EXPECT_EQ(GetDensityRatio(c.height), c.ratio) << c.height;
    int16_t previous = 1000;
    for (int32_t h = 0; h <= 50000; h += 7) {
        int16_t r = GetDensityRatio(h);
        ASSERT_LE(r, previous) << h;
        previous = r;
    }
}

}  // namespace
