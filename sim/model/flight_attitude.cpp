// Attitude matrices and angles of the flight model.
#include <cmath>
#include <cstdlib>

#include "core/fixed_math.h"
#include "sim/model/flight_model.h"

// Gives the root rounded down, and 0 for negative input: 15 gives 3. The double is only a first
// estimate, since it cannot hold every 64-bit value exactly; the loops settle the result in
// integers.
int32_t IntRoot(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return static_cast<int32_t>(r);
}

int32_t ApproxDistance3(int32_t dx, int32_t dy, int32_t dz) {
    dx = std::abs(dx);
    dy = std::abs(dy);
    dz = std::abs(dz);
    // Largest plus a quarter of the other two (within about 9 %).
    int32_t hi = dx, a = dy, b = dz;
    // The two swaps leave the largest in hi; the order of the others does not matter. Sides 300,
    // 400 and 0 give 475, where the true distance is 500.
    if (a > hi) std::swap(a, hi);
    if (b > hi) std::swap(b, hi);
    return hi + (a + b) / 4;
}

// The range is -1800 to 1799, so a half turn has a single value: 1800 becomes -1800.
int16_t WrapTenths(int32_t angle) {
    angle %= 3600;
    if (angle < -1800) angle += 3600;
    if (angle >= 1800) angle -= 3600;
    return static_cast<int16_t>(angle);
}

// Unlike WrapTenths this keeps 1800 as it is, so a half turn may come out with either sign.
int16_t WrapTenthsClosed(int32_t angle) {
    angle %= 3600;
    if (angle < -1800) angle += 3600;
    if (angle > 1800) angle -= 3600;
    return static_cast<int16_t>(angle);
}

// The columns of the result are the nose, side and lift axes, with 16384 standing for one. u and w
// are the side and lift axes before bank; RotateMatrixRows mixes them by the bank, while the nose
// column does not depend on it.
void OrientFromAngles(int16_t* m, int16_t sp, int16_t cp, int16_t sh, int16_t ch, int16_t sb,
                      int16_t cb) {
    int16_t u[3] = {static_cast<int16_t>(-sh), ch, 0};
    int16_t w[3] = {static_cast<int16_t>(Rnd14(-static_cast<int32_t>(ch) * sp)),
                    static_cast<int16_t>(Rnd14(-static_cast<int32_t>(sp) * sh)), cp};
    RotateMatrixRows(cb, sb, u, w);
    m[0] = static_cast<int16_t>(Rnd14(static_cast<int32_t>(ch) * cp));
    m[1] = u[0];
    m[2] = w[0];
    m[3] = static_cast<int16_t>(Rnd14(static_cast<int32_t>(sh) * cp));
    m[4] = u[1];
    m[5] = w[1];
    m[6] = sp;
    m[7] = u[2];
    m[8] = w[2];
}

// Heading and pitch sines are refreshed here but the bank's are used as stored, so the caller must
// set sinBank and cosBank first.
void BuildOrientation(Aircraft& a) {
    SinCosTenths(a.heading, &a.sinHeading, &a.cosHeading);
    SinCosTenths(a.pitch, &a.sinPitch, &a.cosPitch);
    OrientFromAngles(a.orient, a.sinPitch, a.cosPitch, a.sinHeading, a.cosHeading, a.sinBank,
                     a.cosBank);
}

namespace {
// m = m x L, each column of L turned by m.
void MultiplyInto(int16_t* m, const int16_t* l) {
    // The product is gathered apart because m is still needed unchanged for the remaining columns.
    int16_t out[9];
    for (int c = 0; c < 3; ++c) {
        int16_t x = l[c], y = l[3 + c], z = l[6 + c];
        RotateShortVector(&x, &y, &z, m);
        out[c] = x;
        out[3 + c] = y;
        out[6 + c] = z;
    }
    for (int i = 0; i < 9; ++i) m[i] = out[i];
}

// m = m x L^T: the increments of the rate model are turns of the body against the
// matrix built from them (its rows turned by m), so that a positive pitch rate raises the
// nose and a positive yaw rate turns it toward the second axis' negative side.
void MultiplyIntoTransposed(int16_t* m, const int16_t* l) {
    // The transpose of a rotation is its inverse.
    const int16_t t[9] = {l[0], l[3], l[6], l[1], l[4], l[7], l[2], l[5], l[8]};
    MultiplyInto(m, t);
}

}  // namespace

// Works on the matrix in place, so the rounding of each step stays in it until
// RenormalizeOrientation rebuilds it.
void ApplyAttitudeIncrements(Aircraft& a, int16_t sr, int16_t cr, int16_t sp, int16_t cp,
                             int16_t sy, int16_t cy) {
    int16_t l[9];
    OrientFromAngles(l, sp, cp, sy, cy, sr, cr);
    MultiplyIntoTransposed(a.orient, l);
}

// The same turn applied to pathOrient, which lets the path part from the nose during a stall.
void BuildPathMatrix(Aircraft& a, int16_t sr, int16_t cr, int16_t sp, int16_t cp, int16_t sy,
                     int16_t cy) {
    int16_t l[9];
    OrientFromAngles(l, sp, cp, sy, cy, sr, cr);
    MultiplyIntoTransposed(a.pathOrient, l);
}

// Equals OrientFromAngles at zero bank, with sa and ca as the climb angle and st and ct as the
// heading of the path.
void BuildFlightPathMatrix(Aircraft& a, int16_t sa, int16_t ca, int16_t st, int16_t ct) {
    int16_t* m = a.pathOrient;
    m[0] = static_cast<int16_t>(Rnd14(static_cast<int32_t>(ca) * ct));
    m[1] = static_cast<int16_t>(-st);
    m[2] = static_cast<int16_t>(-Rnd14(static_cast<int32_t>(ct) * sa));
    m[3] = static_cast<int16_t>(Rnd14(static_cast<int32_t>(ca) * st));
    m[4] = ct;
    m[5] = static_cast<int16_t>(-Rnd14(static_cast<int32_t>(st) * sa));
    m[6] = sa;
    m[7] = 0;
    m[8] = ca;
}

void RotateViewMatrix(Aircraft& a, int16_t s, int16_t c) {
    // A turn about the third axis alone, multiplied in without transposing.
    const int16_t l[9] = {c, s, 0, static_cast<int16_t>(-s), c, 0, 0, 0, 16384};
    MultiplyInto(a.viewOrient, l);
}

void ComputeAttitudeAngles(Aircraft& a) {
    const int16_t* m = a.orient;
    int32_t sa = m[3], sb = m[0], c = m[6];
    // d is the horizontal length of the nose axis, which is the cosine of pitch; dividing by it
    // frees the heading's sine and cosine of that factor.
    int32_t d = IntRoot(static_cast<int64_t>(sa) * sa + static_cast<int64_t>(sb) * sb);
    if (d != 0) {
        sa = sa * 16384 / d;
        sb = sb * 16384 / d;
    }
    // The arc tangent gives the first quadrant and the signs choose the real one: 300 becomes 1500
    // with sb negative, 3300 with sa negative and 2100 with both.
    int32_t h = sb == 0 ? 900 : ArcTanTenths(std::abs(sa * 1000 / sb));
    if (sb < 0) h = 1800 - h;
    if (sa < 0) h = 3600 - h;
    // Straight up or down (d = 0) is 90 degrees off the horizon; a nose below it reads as
    // 3600 minus the angle, so a vertical dive is 2700, never a climb.
    int32_t p = d == 0 ? 900 : ArcTanTenths(std::abs(c * 1000 / d));
    if (c < 0) p = 3600 - p;
    a.heading = static_cast<int16_t>(h);
    a.pitch = static_cast<int16_t>(p);
    a.sinHeading = static_cast<int16_t>(sa);
    a.cosHeading = static_cast<int16_t>(sb);
    a.cosPitch = static_cast<int16_t>(d);
    a.sinPitch = static_cast<int16_t>(c);
}

// The bank comes from the side axis: its upward part against its horizontal length. An inverted
// aircraft with m[7] negative gets a negative angle: an arc of 300 becomes 3300, then -1500.
void ComputeBankFromMatrix(Aircraft& a) {
    const int16_t* m = a.orient;
    int32_t c = IntRoot(static_cast<int64_t>(m[1]) * m[1] + static_cast<int64_t>(m[4]) * m[4]);
    a.cosBank = static_cast<int16_t>(c);
    int32_t bank;
    if (c != 0) {
        a.sinBank = m[7];
        bank = ArcTanTenths(std::abs(static_cast<int32_t>(m[7]) * 1000 / c));
    } else {
        bank = 900;
        a.sinBank = m[7] < 0 ? -16384 : 16384;
    }
    if (m[7] < 0) bank = 3600 - bank;
    if (m[8] < 0) {
        bank = 1800 - bank;
        a.cosBank = static_cast<int16_t>(-a.cosBank);
    }
    a.bank = static_cast<int16_t>(bank);
}

int16_t BankFromAttitude(const Aircraft& a) {
    // orient[7] and orient[8] are sin(bank) and cos(bank) scaled by cos(pitch).
    const int32_t s = a.orient[7], c = a.orient[8];
    int32_t bank;
    // With the nose vertical both parts are zero and the bank reads 0.
    if (c == 0) {
        bank = s < 0 ? 2700 : (s > 0 ? 900 : 0);
    } else {
        bank = ArcTanTenths(static_cast<int32_t>(static_cast<int64_t>(std::abs(s)) * 1000 /
                                                 std::abs(c)));
        if (c < 0) bank = 1800 - bank;
        if (s < 0) bank = 3600 - bank;
    }
    // A tiny negative sine has an arc of 0 and would otherwise read as 3600.
    if (bank >= 3600) bank -= 3600;
    return static_cast<int16_t>(bank);
}

void RenormalizeOrientation(Aircraft& a) {
    // Within about two degrees of the vertical, heading and bank rest on a few units, and
    // stretching them to full length would magnify their rounding.
    if (a.cosPitch < 500) return;
    auto unit = [](int16_t* s, int16_t* c) {
        // Scales a pair to length 16384: 3000 and 4000 have length 5000 and become 9830 and 13107.
        // A zero pair stays as it is.
        int32_t len = IntRoot(static_cast<int64_t>(*s) * *s + static_cast<int64_t>(*c) * *c);
        if (len == 0) return;
        *s = static_cast<int16_t>(static_cast<int32_t>(*s) * 16384 / len);
        *c = static_cast<int16_t>(static_cast<int32_t>(*c) * 16384 / len);
    };
    // The stored sines must match the matrix, so ComputeAttitudeAngles has to run first.
    unit(&a.sinPitch, &a.cosPitch);
    unit(&a.sinHeading, &a.cosHeading);
    int16_t sb = a.orient[7], cb = a.orient[8];
    unit(&sb, &cb);
    OrientFromAngles(a.orient, a.sinPitch, a.cosPitch, a.sinHeading, a.cosHeading, sb, cb);
}

void ClampGroundPitch(Aircraft& a) {
    // The comparisons below need a signed pitch: 3590 has to count as -10.
    if (a.pitch >= 1800) a.pitch = static_cast<int16_t>(a.pitch - 3600);
    if (a.vehicleClass == kClassGroundVehicle) return;
    const PlaneData* t = GetPlaneData(a.type);
    const int stall = t ? t->stallSpeed : 0;
    if ((a.gearState & 0x2) && a.airspeed < stall / 3 && a.cosBank > 0)
        a.pitch = static_cast<int16_t>(a.restPitch + a.groundPitch);
    // With a nonzero groundPitch of 120 a pitch of 150 is cut to 120 and one of -20 raised to 0;
    // type 8, or a groundPitch of zero, has groundPitch as the floor and 100 as the ceiling
    // instead.
    if (a.type != 8 && a.groundPitch != 0) {
        int p = a.pitch < a.groundPitch ? a.pitch : a.groundPitch;
        a.pitch = static_cast<int16_t>(p > 0 ? p : 0);
    } else {
        int p = a.pitch < 100 ? a.pitch : 100;
        a.pitch = static_cast<int16_t>(p > a.groundPitch ? p : a.groundPitch);
    }
}
