// The steps of a flight document, headless: entering the flight on the first heartbeat,
// one frame per later heartbeat (receive, the flight's tick, the frame-time watch of an
// online flight), and the end steps (scenario tallies, the post-flight picture chosen, the
// next front end). The window, fades, cursor and picture display belong to the flight
// screen, which drives these steps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "flight/flight_run.h"

// The post-flight picture's file name, or "" for none. pictureIndex: offline, the mission
// scoring's choice (1..15; others show none); windowType: the flight window size class.
struct PostFlightPictureInput {
    bool show = true;  // the ShowPostFlightScreen setting
    bool offline = false;
    bool missionLoaded = false;
    int pictureIndex = 0;
    int outcome = 0;
    int planeType = 0;
    bool groundVehicle = false;  // type capability 0x20
    bool touchedDown = false;
    int station = 0;
    int windowType = 1;
};
std::string PostFlightPictureName(const PostFlightPictureInput& in);

// Game time of the last nearby explosion (0 none); the in-flight explosion record sets it and
// the view shakes for 120 ticks after it.
extern uint32_t g_lastExplosionTick;

class FlightDocumentSteps {
public:
    enum State { kEntering = 0, kFlying = 1, kEnded = 2 };

    explicit FlightDocumentSteps(FlightRun& run) : run_(run) {}

    // Called once when entering: sets the flight up (EnterFlight and the aircraft).
    std::function<void()> enter;
    // Called each flying frame before the tick: received host data, the joystick.
    std::function<void()> receive;
    // Called each flying frame right after the tick (keys, drawing, the cockpit art check).
    std::function<void()> afterTick;
    // The frame-time watch's gun silencing: delay in ticks, and the warning of the third.
    std::function<void(int delay, bool warn)> silenceGuns;
    // The flight has ended: the next document kind (2 offline front end, 3 online).
    std::function<void(int nextDocument)> leave;
    // Game time for the frame-time watch.
    std::function<uint32_t()> gameTime = [] { return 0u; };

    void Heartbeat();
    State state() const { return state_; }
    FrameTimeWatch watch;
    int nextDocument = 0;

private:
    FlightRun& run_;
    State state_ = kEntering;
    bool firstFrame_ = false;
};
