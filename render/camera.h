// The camera: once per frame SetupViewCamera turns the view mode and the aircraft flown or
// watched into the eye (g_Eye), a 2.14 camera rotation, the zoom, the projection scale and
// the mirror flag, and rebuilds the view matrices of g_ViewContext.
//
// Camera space: depth (forward), left, up. A camera rotation is nine 2.14 values in three
// rows (depth, left and up axes in world coordinates): camera = (row 0 . v, row 1 . v,
// row 2 . v). Angles are tenths of a degree.
#pragma once

#include <cstdint>

// One entry of a view table: the direction of a view key.
struct ViewEntry {
    int16_t pitch = 0, heading = 0, aux = 0;  // tenths of a degree
    uint8_t artView = 0;                      // cockpit art view number
};

// The crew-station view entry of an aircraft type.
struct StationView {
    int16_t eyeSoftware[3] = {};  // eye offset (depth, left, up) of the software renderer
    int16_t eyeHardware[3] = {};  // the same for the hardware renderer
    int16_t headingOffset = 0, pitchOffset = 0;
    uint8_t flags = 0;    // 0x2: the station's views are cockpit art
    uint8_t artMask = 0;  // cockpit art views of the station
};

// The inputs of the camera (written by the flight commands, view panning, the film player
// and the map screens).
struct ViewState {
    int32_t cockpitView = 1;
    int32_t mapView = 0;
    int32_t mapFollowsOwnPlane = 0;
    int32_t mapCentreX = 0, mapCentreY = 0;
    int32_t mapHeight = 0;
    int32_t mapScale = 0;
    int16_t mapMatrix[9] = {};
    int32_t filmPilotView = 0;
    int32_t bombView = 0;
    int32_t bombViewSlot = 0;
    int32_t bombsightView = 0;
    int16_t viewedSlot = 0;
    const ViewEntry* viewTable = nullptr;  // nine entries
    int16_t viewDirection = 0;
    int16_t viewHeading = 0, viewPitch = 0;
    int16_t viewAux = 0, viewAuxCopy = 0;
    int16_t panHeading = 0, panPitch = 0;
    int16_t headBack = 0, headUp = 0;
    int16_t crewStation = 0;
    StationView* stationView = nullptr;
    int16_t zoomLevel = -1;  // -1: defaultZoom
    int16_t defaultZoom = 1;
    int16_t artView = -1;
};
extern ViewState g_ViewState;

// The three view tables of the view keys; the first is the level one.
extern const ViewEntry* g_ViewTables[3];
// The shape detail word; the map camera clears it.
extern int32_t g_ShapeDetail;

// What the camera reads of an aircraft; the simulation keeps it current.
struct CameraAircraft {
    int32_t x = 0, y = 0;    // world units
    int32_t altitude = 0;    // eye height in world units is altitude * 64 / 312
    int16_t heading = 0;     // tenths of a degree
    int16_t bank = 0;
    int32_t speed = 0, verticalSpeed = 0;
    int16_t cosHeading = 16384, sinHeading = 0;  // 2.14
    int16_t cosPitch = 16384, cosBank = 16384;
    int16_t orientation[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};  // columns: body axes
    int16_t cockpitAttitude[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
    int16_t gunnerView[9] = {};  // written by the camera
    int16_t turretHeading = 0, turretPitch = 0;
    uint8_t flags = 0;  // 0x10: zoom allowed
};

// A bomb of the bomb table.
struct CameraBomb {
    int32_t active = 0;
    int32_t x = 0, y = 0, height = 0;  // world units
    int32_t verticalSpeed = 0;
    int16_t heading = 0;
    int32_t speed = 0;
};

// Where the camera finds its aircraft and bombs, installed by the flight code.
struct CameraSources {
    CameraAircraft* current = nullptr;  // the aircraft flown (or watched in a film)
    int16_t ownSlot = 0;
    // The aircraft of a slot; null when the slot is empty (the current one is used then).
    CameraAircraft* (*aircraftInSlot)(int16_t slot) = nullptr;
    // The bomb of a slot 0..89; null when there is none.
    const CameraBomb* (*bombInSlot)(int32_t slot) = nullptr;
    // The cockpit-art aircraft type has capability flag 0x800 (art view 2 is mirrored).
    bool artTypeMirrored = false;
    int32_t viewCentreX = 320;  // centre x of the view window (flight-screen layout)
    bool hardware = false;      // also build the float view matrix
};
extern CameraSources g_CameraSources;

// The camera outputs, valid until the next SetupViewCamera. The eye is g_Eye (core).
struct CameraOutputs {
    int16_t cameraMatrix[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
    int16_t zoom = 1;
    int32_t projScale = 320;
    int32_t mirror = 0;
    int32_t offAxisView = 0;
    int32_t effectRefPoint[2][3] = {};
};
extern CameraOutputs g_Camera;

void SetupViewCamera();
// out[0] = ch.cp, out[1] = -sh, out[2] = -ch.sp, out[3] = sh.cp, out[4] = ch,
// out[5] = -sh.sp, out[6] = sp, out[7] = 0, out[8] = cp: columns forward, left, up.
void BuildRotationFromAngles(int16_t heading, int16_t pitch, int16_t* out);
// Puts the camera into the top-down map state (the caller sets mapView).
void SetMapCamera(int32_t centreX, int32_t centreY, int32_t scale);
