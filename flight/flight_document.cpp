/*
 * Chooses the post-flight picture and drives a flight one heartbeat at a time. Heartbeat moves
 * state_ from entering to flying to ended and never back: the first call only runs enter, and
 * later ones run receive, the tick and afterTick in that order. The call that finds the flight no
 * longer running settles it and hands leave the next document.
 */
#include "flight/flight_document.h"

namespace {

const char* const kOfflinePictures[16] = {
    "-------X.dib", "emdweebX.dib", "emfdmg_X.dib", "emsave_X.dib", "emace__X.dib", "emhome_X.dib",
    "empow__X.dib", "_______X.dib", "emaloneX.dib", "embdmg_X.dib", "emstrikX.dib", "emaugerX.dib",
    "emdead_X.dib", "empng__X.dib", "embail_X.dib", "emescrtX.dib"};

}  // namespace

uint32_t g_lastExplosionTick = 0;

std::string PostFlightPictureName(const PostFlightPictureInput& in) {
    if (!in.show) return "";
    std::string name;
    if (in.offline) {
        if (!in.missionLoaded || in.pictureIndex < 1 || in.pictureIndex > 15) return "";
        name = kOfflinePictures[in.pictureIndex];
    } else {
        switch (in.outcome) {
        case 1: name = "rip____x.dib"; break;
        case 2: name = "shotdwnx.dib"; break;
        case 3: name = "hitbldgx.dib"; break;
        case 4: name = "crashd_x.dib"; break;
        case 7:
        case 14:
            if (in.planeType == 19 || in.planeType == 20) name = "bailed_x.dib";
            else if (in.groundVehicle) return "";
            else if (in.touchedDown || in.station != 0) name = "ldsafe_x.dib";
            else name = "abort__x.dib";
            break;
        case 13: name = "captrd_x.dib"; break;
        default: return "";
        }
    }
    // The size mark sits at index 7, so a new name needs eight characters before the dot: window
    // type 2 turns "emhome_X.dib" into "emhome_1.dib".
    name[7] = in.windowType == 1 ? '0' : (in.windowType == 2 ? '1' : '2');
    return name;
}

void FlightDocumentSteps::Heartbeat() {
    switch (state_) {
    case kEntering:
        if (enter) enter();
        state_ = kFlying;
        firstFrame_ = true;
        return;
    case kFlying:
        break;
    case kEnded:
        return;
    }
    if (firstFrame_) {
        firstFrame_ = false;
        watch.Reset();
    }
    if (!run_.Running()) {
        // The state changes before leave runs, so a Heartbeat made from inside leave returns at
        // once and the flight is settled only once.
        state_ = kEnded;
        run_.SettleFlight();
        nextDocument = run_.Modes().local ? 2 : 3;
        if (leave) leave(nextDocument);
        return;
    }
    if (receive) receive();
    run_.FlightTick();
    if (afterTick) afterTick();
    if (!run_.Modes().offline) {
        switch (watch.Record(gameTime())) {
        case FrameTimeWatch::Action::None: break;
        case FrameTimeWatch::Action::SilenceGuns:
            if (silenceGuns) silenceGuns(600, false);
            break;
        case FrameTimeWatch::Action::WarnAndSilenceGuns:
            if (silenceGuns) silenceGuns(600, true);
            break;
        case FrameTimeWatch::Action::EndFlight:
            // The tick or afterTick may have ended the flight already; the check avoids ending it
            // a second time.
            if (run_.Running()) {
                SelectAircraftSlot(0);
                run_.EndAircraftFlight(kOutcomeNetworkSlow);
            }
            break;
        }
    }
}
