// Integer number formats shared by the simulation and the 3D engine, and the scalar
// routines over them: 16.16 multiply and divide, sine and cosine by table for 16-bit
// angles (65536 to the circle) and for tenths of a degree (3600 to the circle), the
// arctangent in tenths of a degree, a wrapping rate divider and the air-density ratio.
//
// Formats:
//   16.16        int32_t, 65536 = 1.0
//   2.14         int16_t, 16384 = 1.0 (products formed in 32 bits, shifted right by 14)
//   tenths       int16_t, 3600 to the circle
//   16-bit angle low 16 bits of an int32_t, 65536 to the circle
//   slope        int32_t, tangent x 1000
//   density      thousandths, 1000 = sea level
//
// The tables are fixed data, so every caller gets bit-identical results. Nothing here
// allocates, keeps state or uses floating point; the code relies on -fwrapv.
#pragma once

#include <cstdint>

// sin(d degrees) x 65536 for whole degrees 0..360.
extern const int32_t g_SinTable16[361];
// sin(d degrees) x 16384 (2.14) for whole degrees 0..360.
extern const int16_t g_SinTableQ14[361];
// tan(d degrees) x 1000 for whole degrees 0..89.
extern const uint16_t g_TanTable[90];
// Air density ratio (32767 = sea level) every 500 m from 0 to 49,500 m.
extern const int16_t g_DensityTable[100];

// 16.16 multiply: the 64-bit product shifted right by 16 (rounds toward minus infinity).
// Inline: the 3D engine's transforms call it for every vertex.
inline int32_t FixMul(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16); }
// a x 65536 / b in 64 bits, truncated toward zero. b must not be 0 and the quotient must fit.
int32_t FixDiv(int32_t a, int32_t b);
// a x b / c with a 64-bit product, truncated toward zero. c must not be 0 and the quotient must fit.
int32_t FixMulDiv(int32_t a, int32_t b, int32_t c);

// Sine and cosine in 16.16 of a 16-bit angle (only the low 16 bits of angle count).
void SinCos16(int32_t angle, int32_t* sine, int32_t* cosine);
// Sine and cosine in 2.14 of an angle in tenths of a degree (any value; wrapped to 0..3599),
// interpolated linearly between whole degrees of g_SinTableQ14.
void SinCosTenths(int16_t angle, int16_t* sine, int16_t* cosine);
// Angle in tenths of a degree (-900..900) of a slope given as tangent x 1000.
int16_t ArcTanTenths(int32_t slope);

// Adds amount to *counter, leaves the remainder modulo n in *counter (sign of the sum)
// and returns the quotient: a rate divider that loses nothing between calls. n must not be 0.
int32_t AddAndWrap(int32_t amount, int16_t n, int16_t* counter);

// Air density ratio in thousandths (1000 at sea level) at a height in metres.
int16_t GetDensityRatio(int32_t height);
