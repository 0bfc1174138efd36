/*
 * Works out for one frame where the viewer stands and looks. SetupViewCamera settles the zoom,
 * then a base eye at an aircraft or the map centre, then lets one mode (bomb, bombsight, cockpit
 * or map, outside) adjust that eye and fill the rotation, and last derives the view matrices. The
 * steps share g_Eye, g_Camera and g_ViewState, and their order counts, because a mode offsets the
 * eye it finds. The camera rotation keeps its axes in rows, while aircraft and map matrices keep
 * them in columns and are transposed on the way in.
 */
#include "render/camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/fixed_math.h"
#include "core/matrix.h"
#include "render/view_context.h"

ViewState g_ViewState;
const ViewEntry* g_ViewTables[3] = {};
int32_t g_ShapeDetail = 0;
CameraSources g_CameraSources;
CameraOutputs g_Camera;
ViewContext g_ViewContext;

namespace {

// sign(p) * ((|p| + 8192) >> 14): the rounded product of 2.14 values.
int32_t RoundQ14(int64_t p) {
    // Rounds the magnitude so that halves go away from zero on both sides: 24576 gives 2 and
    // -24576 gives -2, where shifting the negative sum would give -1.
    const int64_t m = p < 0 ? -p : p;
    const int64_t r = (m + 8192) >> 14;
    return static_cast<int32_t>(p < 0 ? -r : r);
}

int64_t ISqrt(int64_t v) {
    if (v <= 0) return 0;
    // The double is a first guess, since large values lose their low digits in it; the loops then
    // settle on the exact floor, so 627000 gives 791.
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

void Transpose3(const int16_t* in, int16_t* out) {
    int16_t t[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t[c * 3 + r] = in[r * 3 + c];
    std::memcpy(out, t, sizeof t);
}

// Rows P and Q turned by an angle in tenths of a degree.
void TurnRows(int16_t* m, int p, int q, int16_t angle) {
    int16_t s, c;
    SinCosTenths(angle, &s, &c);
    RotateMatrixRows(c, s, m + 3 * p, m + 3 * q);
}

// Builds the rows from the heading alone, then tilts depth and up together. Row 1 takes no part in
// the tilt, so its z stays 0 and the horizon stays level.
void LevelCamera(int16_t* m, int16_t heading, int16_t pitch) {
    int16_t s, c;
    SinCosTenths(heading, &s, &c);
    const int16_t level[9] = {c, s, 0, static_cast<int16_t>(-s), c, 0, 0, 0, 16384};
    std::memcpy(m, level, sizeof level);
    TurnRows(m, 0, 2, pitch);
}

// eye += the camera-space offset (depth, left, up) expressed in world axes.
void AddCameraOffset(const int16_t* m, int32_t depth, int32_t left, int32_t up) {
    // The rows are axes in world coordinates, so weighting each by its offset and adding gives a
    // world vector. The matrix must be final before the call.
    for (int k = 0; k < 3; ++k)
        g_Eye[k] += RoundQ14(int64_t(m[k]) * depth + int64_t(m[3 + k]) * left +
                             int64_t(m[6 + k]) * up);
}

int32_t EyeHeight(const CameraAircraft& a) { return a.altitude * 64 / 312; }

// The predicted impact point's sight line; false when the aircraft is beyond 45 degrees.
bool BombSightCamera(const CameraAircraft& a, int16_t* m) {
    // 11583 is just under 16384 * cos 45. Returning before m is written lets the caller fall
    // through to the cockpit or outside mode.
    if (a.cosPitch <= 11583 || a.cosBank <= 11583) return false;
    const int64_t vs = a.verticalSpeed;
    // Time to the ground as the positive root of the free-fall equation, with 98 / 10 as gravity.
    // Level flight at altitude 1000 gives ISqrt(627000) = 791 and t = 7910 / 98 = 80.
    const int64_t t = (vs + ISqrt(vs * vs + int64_t(a.altitude) * 627)) * 10 / 98;
    int64_t d = int64_t(a.speed) * t / 4096;
    d = d * 39 / 24;
    const int32_t dx = RoundQ14(int64_t(a.cosHeading) * d);
    const int32_t dy = RoundQ14(int64_t(a.sinHeading) * d);
    int16_t rx, ry, rz;
    ScaleToViewRelative(g_Eye[0] + 16 * dx, g_Eye[1] + 16 * dy, 0, &rx, &ry, &rz);
    const int16_t level[9] = {a.cosHeading, a.sinHeading, 0, static_cast<int16_t>(-a.sinHeading),
                              a.cosHeading, 0, 0, 0, 16384};
    std::memcpy(m, level, sizeof level);
    const int64_t h = ISqrt(int64_t(rx) * rx + int64_t(ry) * ry);
    int64_t l = ISqrt(h * h + int64_t(rz) * rz);
    if (l == 0) l = 1;
    // The two ratios are the cosine and sine of the sight line's elevation, so no angle is needed:
    // h = 300, rz = -400 and l = 500 give 9830 and -13107.
    RotateMatrixRows(static_cast<int16_t>(h * 16384 / l), static_cast<int16_t>(rz * 16384 / l),
                     m, m + 6);
    g_Camera.effectRefPoint[0][0] = g_Eye[0] + rx;
    g_Camera.effectRefPoint[0][1] = g_Eye[1] + ry;
    g_Camera.effectRefPoint[0][2] = 0;
    std::memcpy(g_Camera.effectRefPoint[1], g_Eye, sizeof g_Eye);
    return true;
}

void OutsideTail(CameraAircraft& current) {
    std::memcpy(g_Camera.effectRefPoint[0], g_Eye, sizeof g_Eye);
    std::memcpy(current.gunnerView, current.orientation, sizeof current.orientation);
}

void BuildViewMatrices() {
    int32_t m[16];
    FixedMatrixIdentity(m);
    // Two more fraction bits take 2.14 to 16.16, so 16384 becomes 65536; the shift is unsigned
    // because entries can be negative.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r * 4 + c] = static_cast<int32_t>(uint32_t(int32_t(g_Camera.cameraMatrix[r * 3 + c])) << 2);
    TransposeFixedMatrix(m, g_ViewContext.viewMatrix);
    if (g_CameraSources.hardware) {
        for (int i = 0; i < 16; ++i) g_ViewContext.viewMatrixF[i] = 0.0f;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) g_ViewContext.viewMatrixF[r * 4 + c] = m[r * 4 + c] / 65536.0f;
        g_ViewContext.viewMatrixF[15] = 1.0f;
    }
}

}  // namespace

void BuildRotationFromAngles(int16_t heading, int16_t pitch, int16_t* out) {
    int16_t sh, ch, sp, cp;
    SinCosTenths(heading, &sh, &ch);
    SinCosTenths(pitch, &sp, &cp);
    out[0] = static_cast<int16_t>(RoundQ14(int32_t(ch) * cp));
    out[1] = static_cast<int16_t>(-sh);
    out[2] = static_cast<int16_t>(-RoundQ14(int32_t(ch) * sp));
    out[3] = static_cast<int16_t>(RoundQ14(int32_t(sh) * cp));
    out[4] = ch;
    out[5] = static_cast<int16_t>(-RoundQ14(int32_t(sh) * sp));
    out[6] = sp;
    out[7] = 0;
    out[8] = cp;
}

// Also clears the zoom, view angles and bombsight left by a flight view. cockpitView must be 1
// because SetupViewCamera handles the map inside its cockpit branch; with it and filmPilotView at
// 0 the outside mode would run.
void SetMapCamera(int32_t centreX, int32_t centreY, int32_t scale) {
    ViewState& v = g_ViewState;
    v.zoomLevel = v.defaultZoom = 1;
    g_Camera.zoom = 1;
    v.viewHeading = v.viewPitch = 0;
    v.viewAux = v.viewAuxCopy = 0;
    g_ShapeDetail = 0;
    v.cockpitView = 1;
    v.viewDirection = 0;
    v.artView = -1;
    v.viewTable = g_ViewTables[0];
    v.bombsightView = 0;
    v.mapHeight = scale >> 4;
    v.mapScale = scale;
    v.mapCentreX = centreX;
    v.mapCentreY = centreY;
    // These angles give the columns forward (0, 0, -16384), left (-16384, 0, 0) and up (0, 16384,
    // 0): straight down, with world +y at the top.
    BuildRotationFromAngles(900, -900, v.mapMatrix);
}

void SetupViewCamera() {
    ViewState& v = g_ViewState;
    CameraSources& src = g_CameraSources;
    static CameraAircraft none;
    CameraAircraft& current = src.current ? *src.current : none;
    int16_t* m = g_Camera.cameraMatrix;

    // 1. Zoom and projection scale.
    g_Camera.projScale = src.viewCentreX;
    if (!v.bombView && (v.bombsightView || (current.flags & 0x10))) {
        int16_t z = v.zoomLevel == -1 ? v.defaultZoom : v.zoomLevel;
        if (z < 1) z = 1;  // a divisor
        g_Camera.zoom = z;
        g_Camera.projScale *= z;
    } else {
        g_Camera.zoom = 1;
    }

    // 2. Mirror.
    g_Camera.mirror = src.artTypeMirrored && !v.mapView && v.cockpitView && v.artView == 2;

    // 3. Base eye.
    CameraAircraft* source = &current;
    // An empty slot leaves source at the current aircraft. The outside mode takes its heading from
    // source too, so eye and heading belong to the same aircraft.
    if (!v.mapView) {
        if (!v.cockpitView && !v.filmPilotView && v.viewedSlot != src.ownSlot &&
            src.aircraftInSlot) {
            if (CameraAircraft* other = src.aircraftInSlot(v.viewedSlot)) source = other;
        }
        g_Eye[0] = source->x;
        g_Eye[1] = source->y;
        g_Eye[2] = EyeHeight(*source);
    } else if (v.mapFollowsOwnPlane) {
        g_Eye[0] = current.x;
        g_Eye[1] = current.y;
        g_Eye[2] = v.mapHeight;
    } else {
        g_Eye[0] = v.mapCentreX;
        g_Eye[1] = v.mapCentreY;
        g_Eye[2] = v.mapHeight;
    }

    // 4. The mode.
    const CameraBomb* bomb =
        v.bombView && src.bombInSlot ? src.bombInSlot(v.bombViewSlot) : nullptr;
    // A missing or inactive bomb falls through to the cockpit or outside mode; bombView still bars
    // the bombsight.
    if (bomb && bomb->active) {
        g_Eye[0] = bomb->x;
        g_Eye[1] = bomb->y;
        g_Eye[2] = bomb->height;
        if (v.cockpitView) {
            // The slope is passed in thousandths, -300 over 600 as -500. Zero speed cannot be
            // divided by and is taken as straight down.
            const int16_t pitch =
                bomb->speed == 0
                    ? int16_t(-900)
                    : ArcTanTenths(static_cast<int32_t>(int64_t(bomb->verticalSpeed) * 1000 /
                                                        bomb->speed));
            int16_t r[9];
            BuildRotationFromAngles(bomb->heading, pitch, r);
            Transpose3(r, m);
            TurnRows(m, 0, 1, v.viewHeading);
            TurnRows(m, 0, 2, v.viewPitch);
            AddCameraOffset(m, -24, 0, 16);
            g_Eye[2] = std::max(g_Eye[2], 1);
            std::memcpy(g_Camera.effectRefPoint[0], g_Eye, sizeof g_Eye);
        } else {
            g_Camera.offAxisView = 1;
            LevelCamera(m, static_cast<int16_t>(bomb->heading + v.viewHeading), v.viewPitch);
            AddCameraOffset(m, -v.headBack * 16, 0, v.headUp * 16);
            g_Eye[2] = std::max(g_Eye[2], 1);
            if (v.stationView) v.stationView->pitchOffset = 0;
            OutsideTail(current);
        }
    } else if (!v.bombView && v.bombsightView && BombSightCamera(current, m)) {
        // The eye stays at the aircraft.
    } else if (v.cockpitView || v.filmPilotView) {
        if (v.mapView) {
            if (v.mapHeight < 3) g_Eye[2] = std::max(g_Eye[2], 3);
            Transpose3(v.mapMatrix, m);
        } else {
            if (v.stationView) {
                const int16_t* off =
                    src.hardware ? v.stationView->eyeHardware : v.stationView->eyeSoftware;
                int16_t e[3] = {static_cast<int16_t>(off[0] * 2 / 3),
                                static_cast<int16_t>(off[1] * 2 / 3),
                                static_cast<int16_t>(off[2] * 2 / 3)};
                RotateShortVector(&e[0], &e[1], &e[2], current.orientation);
                for (int k = 0; k < 3; ++k) g_Eye[k] += e[k];
            }
            g_Eye[2] = std::max(g_Eye[2], 3);
            Transpose3(current.cockpitAttitude, m);
            // gunnerView is saved, back in columns, after the turret turn but before the view
            // angles, so it leaves out the viewer's own head movement.
            if (v.crewStation != 0) {
                const int16_t hOff = v.stationView ? v.stationView->headingOffset : 0;
                const int16_t pOff = v.stationView ? v.stationView->pitchOffset : 0;
                TurnRows(m, 0, 1, static_cast<int16_t>(current.turretHeading + hOff));
                TurnRows(m, 0, 2, static_cast<int16_t>(current.turretPitch + pOff));
                Transpose3(m, current.gunnerView);
            }
            TurnRows(m, 0, 1, v.viewHeading);
            TurnRows(m, 0, 2, v.viewPitch);
            if (v.filmPilotView && !v.cockpitView) AddCameraOffset(m, -v.headBack, 0, v.headUp);
        }
        std::memcpy(g_Camera.effectRefPoint[0], g_Eye, sizeof g_Eye);
    } else {
        g_Camera.offAxisView = 1;
        int32_t heading = source->heading + v.viewHeading + v.panHeading;
        int32_t pitch = v.viewPitch + v.panPitch;
        if (v.crewStation != 0 && v.viewedSlot == src.ownSlot) {
            heading += current.turretHeading + (v.stationView ? v.stationView->headingOffset : 0);
            pitch += current.turretPitch + (v.stationView ? v.stationView->pitchOffset : 0);
        }
        LevelCamera(m, static_cast<int16_t>(heading), static_cast<int16_t>(pitch));
        AddCameraOffset(m, -v.headBack * 16, 0, v.headUp * 16);
        g_Eye[2] = std::max(g_Eye[2], 1);
        // Takes effect on a later call, as the pitch above has already used the old offset.
        if (v.stationView) v.stationView->pitchOffset = static_cast<int16_t>(-current.bank);
        OutsideTail(current);
    }

    // 8. The view matrices.
    BuildViewMatrices();
}
