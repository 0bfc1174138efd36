/*
 * Turns key presses and typed lines into changes of the own aircraft, the view state and the game
 * around them. PollFlightKeys drains the key queue and then the held keys; a bound key runs by
 * number in DoFlightAction, while an open input line takes the queued keys as text and hands the
 * finished line to ParseTypedLine, which picks a letter command, a squad order, a tag mode or a
 * message. Handlers reach the aircraft through g_pOwnAircraft and do nothing to it when that is
 * null. Screen, sound and link work leaves through seams_, model and film recording through
 * Hooks(). The flags offline, headToHead, filmPlayback and onlineSlot and the tick now steer the
 * choices, so they have to be current before keys are processed.
 */
#include "flight/flight_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"
#include "flight/flight_run.h"
#include "sim/weapons/weapons.h"

namespace {

// The format must take exactly one int (%d or %c), since nothing checks it against the argument.
// Text beyond 127 characters is cut.
std::string Fmt(const char* fmt, int a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// As Fmt, but the format must consume two ints, in the order a, b.
std::string Fmt2(const char* fmt, int a, int b) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// The combined view keys 74..93: the view actions each runs, in order (0 ends).
constexpr int kCombinedViews[20][3] = {
    {1, 4, 0}, {6, 4, 0}, {1, 5, 0}, {6, 5, 0}, {2, 1, 0}, {2, 4, 0}, {6, 2, 0},
    {2, 5, 0}, {3, 1, 0}, {3, 4, 0}, {3, 6, 0}, {3, 5, 0}, {2, 1, 4}, {2, 6, 4},
    {2, 1, 5}, {2, 6, 5}, {3, 1, 4}, {3, 6, 4}, {3, 1, 5}, {3, 6, 5}};

// Letters of the crew position codes; a blank has none.
constexpr char kPositionLetters[] = " pontucblrcpunlldguh";

// The array's size counts the closing zero, hence the minus one. Codes out of range give a blank,
// which callers read as "no letter". Several codes share a letter: 1 and 11 are both 'p'.
char PositionLetter(int code) {
    return code >= 0 && code < static_cast<int>(sizeof kPositionLetters) - 1
               ? kPositionLetters[code]
               : ' ';
}

// Both an empty string and a start past the end are allowed and give an empty result.
std::string SkipBlanks(const std::string& s, size_t from = 0) {
    while (from < s.size() && s[from] == ' ') ++from;
    // substr throws when its start lies beyond the end, so the start is held to the size. A
    // one-letter command comes here with from equal to the size.
    return s.substr(std::min(from, s.size()));
}

// tolower is undefined for negative values other than EOF, which a plain char above 127 may be;
// the cast keeps such characters in range.
int Lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// Type 19 is the one LetterParachute pulls the ripcord for. ParseTypedLine drops squad orders for
// both types.
bool IsOwnPerson(const Aircraft& a) { return a.type == 19 || a.type == 20; }

// The turret rate the turret keys go back to: halved for the tank's main gun.
int32_t BaseTurretRate(const Aircraft& a) { return a.type == 30 && a.crewStation == 1 ? 3 : 6; }

// Puts text into the film being recorded and shows nothing; callers pair it with Say when the
// player should read it too.
void FilmMessage(const std::string& text) {
    if (Hooks().FilmRecording()) Hooks().FilmText(text.c_str());
}

}  // namespace

// Reads an optional sign and digits from the very start of the text, without skipping blanks. On
// failure value and rest keep what they held, so a caller's preset stands; either pointer may be
// null. "12ab" gives 12 and the rest "ab".
bool ParseNumber(const std::string& text, int* value, std::string* rest) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t digits = i;
    long v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // From 100000000 on, further digits are consumed but not added, which holds the result to
        // 999999999 and inside an int. "1234567890" gives 123456789.
        if (v < 100000000) v = v * 10 + (text[i] - '0');
        ++i;
    }
    // A sign without digits is no number: "-" fails here.
    if (i == digits) return false;
    if (value) *value = static_cast<int>(negative ? -v : v);
    if (rest) *rest = text.substr(i);
    return true;
}

// The callback captures this object's address, so the object has to stay where it is for as long
// as line can finish a text.
FlightCommands::FlightCommands() {
    line.done = [this](const std::string& text) { ParseTypedLine(text); };
}

// Empty text adds no line, so the result of a shared action can be passed on without a test.
void FlightCommands::Say(const std::string& text, int kind) {
    if (!text.empty()) AddMessageLine(text.c_str(), kind);
}

// Collected afresh for every action, because CheckActionRestriction and the shared
// ::DoFlightAction judge by this snapshot and not by the members.
ActionContext FlightCommands::Context() const {
    ActionContext c;
    c.filmPlayback = filmPlayback;
    c.controlTaken = film.taken;
    c.bombsightView = view.bombsightView;
    const Aircraft* a = g_pOwnAircraft;
    // An online slot counts as "not the pilot" even at crew station 0. Without an aircraft the
    // slot alone decides.
    c.notPilot = onlineSlot || (a && a->crewStation != 0);
    return c;
}

// ---- flight actions ------------------------------------------------------------------

void FlightCommands::ViewKey(int action, int scan) {
    // With the map shown, the four direction actions scroll it instead of turning the view;
    // actions 2 and 3 pass on to the switch below. The scroll distance is mapStep, the same value
    // the zoom keys change, so a wider map moves in larger steps.
    FlightViewState& v = view;
    if (v.mapView && action != 2 && action != 3) {
        // Bit 0x80 marks a key release; without this test one key stroke would scroll twice.
        if (scan & 0x80) return;
        switch (action) {
        case 1: v.mapY += v.mapStep; break;
        case 4: v.mapX -= v.mapStep; break;
        case 5: v.mapX += v.mapStep; break;
        case 6: v.mapY -= v.mapStep; break;
        }
        v.mapMoved = true;
        seams_->SetMapCamera(v.mapX, v.mapY, v.mapStep);
        return;
    }
    // A direction key combines with the direction the view already looks in.
    const int d = v.viewDirection;
    // Directions 6, 1, 2 and 3 are the plain results of actions 1, 4, 5 and 6; 7, 8, 4 and 5 are
    // the diagonals. From 0, action 1 gives 6 and then action 4 gives 7; in the other order it
    // goes 1, then 7. An opposite key replaces: action 1 at direction 3 gives 6.
    switch (action) {
    case 1: v.viewDirection = d == 1 ? 7 : (d == 2 ? 8 : 6); break;
    case 4: v.viewDirection = d == 3 ? 4 : (d == 6 ? 7 : 1); break;
    case 5: v.viewDirection = d == 3 ? 5 : (d == 6 ? 8 : 2); break;
    case 6: v.viewDirection = d == 1 ? 4 : (d == 2 ? 5 : 3); break;
    case 2:
    case 3:
        // ToggleMapView sets this lock while the map is shown, so the two view set keys end here
        // then.
        if (v.viewLocked) return;
        v.viewSet = action - 1;
        break;
    }
    v.viewChanged = true;
    seams_->SelectCockpitArtView();
}

// Gears run from 0 to 4, and gear 1 is the middle through which the others are reached. A refused
// shift changes no gear; it grinds and tells the player to stop first.
void FlightCommands::ShiftVehicleGear(int action, Aircraft& a) {
    const bool stopped = a.airspeed == 0;
    const int gear = a.vehicleGear;
    bool refused = false;
    switch (action) {
    case 31:
        // Stepping down ends at gear 2; going from 2 to 1 takes action 32.
        if (gear >= 3) a.vehicleGear = static_cast<int16_t>(gear - 1);
        break;
    case 32:
        // Gear 1 can be taken at any speed from another gear. Pressed again in gear 1 this action
        // goes on to gear 0, which needs a standstill.
        if (gear != 1) a.vehicleGear = 1;
        else if (stopped) a.vehicleGear = 0;
        else refused = true;
        break;
    case 33:
        // Gears 1 to 3 shift up at any speed, so 4 is the top; leaving gear 0 upwards needs a
        // standstill.
        if (gear >= 1 && gear <= 3) a.vehicleGear = static_cast<int16_t>(gear + 1);
        else if (gear == 0) {
            if (stopped) a.vehicleGear = 1;
            else refused = true;
        }
        break;
    }
    if (refused) {
        seams_->PlaySound(CommandSound::GearGrind, 0);
        Say("Must be stopped.");
    }
}

// Run by action 30 when at least one engine is neither running nor dead. The masks hold engine n
// at bit n - 1, so engine 3 is value 4.
void FlightCommands::StartEngines() {
    Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    Aircraft& a = *own;
    // In the water or without positive load nothing starts, and no message tells why;
    // LetterEngines applies the same test.
    if (a.inWater || a.gLoad <= 0) return;
    FlightHooks& h = Hooks();
    // Starts the sound for an engine counted from 1 and returns the tick its start lasts to, which
    // is now plus what PlayEngineStart returns. The volume, a third of the effects volume, is set
    // before the sound begins.
    auto startSound = [&](int engine) {
        g_engineStartVolume = g_effectsVolume / 3;
        h.PlaySound(FlightSound::EngineStartVolume, g_engineStartVolume);
        const int32_t t = static_cast<int32_t>(now) + seams_->PlayEngineStart(engine);
        g_engineStartTicks[engine - 1] = t;
        return t;
    };
    if (a.engineCount <= 1) {
        if (!(a.enginesDead & 1)) {
            a.enginesRunning = 1;
            a.enginesStarted = static_cast<int16_t>(a.enginesStarted & ~1);
            g_engineStartHold = startSound(1);
            h.SendOwnStateRecord();
            if (h.FilmRecording()) h.FilmState(14, 1);
        }
        Say("Engine starts");
        return;
    }
    // Zero means "no start sound yet" for the loop below, which lets the first sounding engine set
    // the hold.
    g_engineStartHold = 0;
    // Six is the limit the masks in action 30 and in LetterEngines use as well.
    const int count = std::min<int>(a.engineCount, 6);
    for (int i = 0; i < count; ++i) {
        const int bit = 1 << i;
        // Running and dead engines are passed over. With engine 1 running (1) and engine 2 dead
        // (2), the first bit to pass is 4, engine 3.
        if ((a.enginesDead | a.enginesRunning) & bit) continue;
        a.enginesRunning = static_cast<int16_t>(a.enginesRunning | bit);
        // An engine whose enginesStarted bit is set is switched on without a start sound and
        // leaves the hold alone.
        if (!(a.enginesStarted & bit)) {
            const int32_t t = startSound(i + 1);
            if (g_engineStartHold == 0) g_engineStartHold = t;
        }
        h.SendOwnStateRecord();
        if (h.FilmRecording()) h.FilmState(14, 1);
        // The pilot starts his engines one by one; a crew member or an online player
        // starts every engine that can start.
        if (a.crewStation == 0 && !onlineSlot) {
            // The return makes this one engine per key press for the pilot; without it the loop
            // goes on through the rest.
            Say(Fmt("Engine %d started", i + 1));
            return;
        }
    }
}

// Drops input state that must not carry over to another station: turret keys still set, the
// bombsight view and the help image. The turret keys are those of g_pCurAircraft, not of
// g_pOwnAircraft as in the handlers below.
void FlightCommands::ClearFlightCommandState() {
    if (Aircraft* a = g_pCurAircraft) a->turretKeys = 0;
    view.bombsightView = false;
    view.helpImage = -1;
}

void FlightCommands::ToggleMapView(bool on) {
    FlightViewState& v = view;
    // Asking for the state already shown does nothing. Without this a second "on" would overwrite
    // mapSaved_ with the map's own values, and the view from before would be lost.
    if (on == v.mapView) return;
    if (on) {
        // The values are listed in the order of mapSaved_'s fields and are put back one by one on
        // leaving.
        mapSaved_ = {v.detailLevel, v.viewDirection, v.viewSet, v.pictureRange, v.externalView,
                     v.bombsightView};
        v.detailLevel = -1;
        seams_->ApplyDetailLevel(-1);
        // The map opens centred on the own aircraft; without one it keeps its last position.
        if (const Aircraft* a = g_pOwnAircraft) {
            v.mapX = a->posX;
            v.mapY = a->posY;
        }
        seams_->SetMapCamera(v.mapX, v.mapY, v.mapStep);
        v.viewLocked = true;
        v.mapView = true;
    } else {
        // What was changed in these six values while the map was up, such as a picture range key,
        // is dropped here in favour of the saved ones.
        v.detailLevel = mapSaved_.detailLevel;
        v.viewDirection = mapSaved_.viewDirection;
        v.viewSet = mapSaved_.viewSet;
        v.pictureRange = mapSaved_.pictureRange;
        v.externalView = mapSaved_.externalView;
        v.bombsightView = mapSaved_.bombsightView;
        // The level has to be restored before it is applied, since the map ran with level -1.
        seams_->ApplyDetailLevel(v.detailLevel);
        v.viewLocked = false;
        v.mapView = false;
    }
    seams_->ResetFlightView();
    seams_->SelectCockpitArtView();
    seams_->RedrawFlightScreen();
}

// Switches the bomb camera and picks its bomb, searching upwards from record start. If no bomb is
// falling, NextFallingBomb turns the camera off again, so asking for "on" is not enough to have it
// on afterwards.
void FlightCommands::SetBombCamera(bool on, int start) {
    // Taken before the flag is written and before the search can clear it, so the redraw follows
    // what was asked for.
    const bool changed = (g_bombCameraOn != 0) != on;
    g_bombCameraOn = on ? 1 : 0;
    // The search steps before it tests, so the index goes one below the wanted record: start 0
    // becomes the last record, and record 0 is tested first.
    int idx = start - 1;
    if (idx < 0) idx = kBombRecords - 1;
    if (idx >= kBombRecords) idx = 0;
    g_bombCameraRecord = idx;
    NextFallingBomb(+1);
    if (changed) {
        seams_->SelectCockpitArtView();
        seams_->RedrawFlightScreen();
    }
}

// Moves the camera to the next falling bomb in the direction of step, of which the sign alone
// counts. The round ends at the record it began with, so a single falling bomb is found again.
void FlightCommands::NextFallingBomb(int step) {
    step = step < 0 ? -1 : 1;
    int i = g_bombCameraRecord;
    // An index out of range, as left by a search without result, is set so that the first step
    // lands on record 0 going up and on the last one going down.
    if (i < 0 || i >= kBombRecords) i = step > 0 ? kBombRecords - 1 : 0;
    for (int n = 0; n < kBombRecords; ++n) {
        // Adding the count before the remainder keeps it from going negative: from 0, step -1
        // gives the last record.
        i = (i + step + kBombRecords) % kBombRecords;
        const BombRecord& b = g_bombs[static_cast<size_t>(i)];
        if (b.explodeTick != 0 && b.releaseTick == 0 && (b.kind & 0x10)) {
            g_bombCameraRecord = i;
            return;
        }
    }
    // No bomb left: the camera goes off, and the index takes a value outside the table, which the
    // next search recognises.
    g_bombCameraOn = 0;
    g_bombCameraRecord = kBombRecords;
}

// Runs one action by its number, 1 to 96; other numbers and a missing own aircraft are ignored.
// Bit 0x80 of scan marks a release. View, session and weapon keys are handled here, and numbers
// without a case go to the shared ::DoFlightAction.
void FlightCommands::DoFlightAction(int ch, int scan, int action) {
    if (action < 1 || action > 96) return;
    Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    Aircraft& a = *own;
    const ActionContext c = Context();
    // Tested before anything is changed, so a refused action leaves no trace but its message. Null
    // means allowed.
    if (const char* refused = CheckActionRestriction(action, c, a)) {
        Say(refused);
        return;
    }
    FlightViewState& v = view;
    FlightHooks& h = Hooks();
    const bool released = (scan & 0x80) != 0;
    switch (action) {
    case 1: case 2: case 3: case 4: case 5: case 6:
        ViewKey(action, scan);
        return;
    case 7: case 8: case 9: case 10: {
        // The key's own bit is set and that of its opposite cleared, so two opposite directions
        // are never on together. With turretKeys 9, action 7 clears 8 and sets 4, giving 5.
        static const int16_t kSet[4] = {0x4, 0x8, 0x1, 0x2};
        static const int16_t kClear[4] = {0x8, 0x4, 0x2, 0x1};
        const int k = action - 7;
        a.turretKeys = static_cast<int16_t>((a.turretKeys & ~kClear[k]) | kSet[k]);
        a.weaponState.turretTick = static_cast<int32_t>(now);
        if (action == 7 || action == 9) g_turretElevRate = BaseTurretRate(a);
        else g_turretTravRate = BaseTurretRate(a);
        return;
    }
    case 11:
        v.panelShown = !v.panelShown;
        seams_->SetCockpitPanel(v.panelShown);
        seams_->RedrawFlightScreen();
        return;
    case 12:
        a.brakes = a.brakes ? 0 : 1;
        // The message comes when brakesMsgTick was set; clearing it keeps later releases silent
        // until it is set again.
        if (!a.brakes && a.brakesMsgTick != 0) {
            a.brakesMsgTick = 0;
            Say("Brakes off.");
        }
        return;
    case 16:
        a.turretKeys = 0;
        return;
    case kKeyStickCentre:
        CentreKeyboardStick();
        return;
    case 17: {
        actions.headToHead = headToHead;
        // The shared action returns just a text, so the number of bombs dropped is found from the
        // ordnance count before and after. Zero dropped skips all that follows.
        const int before = a.ordnanceCount;
        Say(::DoFlightAction(17, a, c, actions));
        const int n = before - a.ordnanceCount;
        if (n > 0) {
            if (headToHead) {
                // The 2048 added moves negative rates into the positive range: a climb rate of
                // -640 gives -10 + 2048 = 2038.
                seams_->SendKind(1, {{a.climbRate / 64 + 2048, 1}, {a.groundSpeed / 64 + 2048, 1},
                                     {n, 1}});
            }
            // Asked in a purely local game alone; elsewhere clear stays false and the number of
            // bombs decides. Two bombs there give film state 4 and whistle 1.
            const bool clear = offline && !headToHead && seams_->SkyClearOfTargets();
            if (n == 1) FilmMessage("Bomb away!");
            if (h.FilmRecording()) h.FilmState(35, clear ? 10 : (n == 1 ? 3 : 4));
            seams_->PlaySound(CommandSound::BombWhistle, clear ? 2 : (n == 1 ? 3 : 1));
            seams_->BombsReleased();
        }
        return;
    }
    case 18: case 47:
        // Firing is a deadline, not a switch: a repeated command pushes it on, and fire ends by
        // itself one heavyInterval after the last one.
        a.weaponState.firingUntil = static_cast<int32_t>(now) + a.weaponState.heavyInterval;
        return;
    case 21: case 22: case 23: case 24: case 39: {
        static const char* const kText[5] = {"Full picture range.", "Medium picture range.",
                                             "Short picture range.", "Combat picture range.",
                                             "Abridged range."};
        static const int kRange[5] = {0, 1, 2, 7, 8};
        // Actions 21 to 24 are levels 0 to 3, and 39 is level 4. The level indexes both tables:
        // action 24 gives level 3 and picture range 7.
        const int level = action == 39 ? 4 : action - 21;
        v.detailLevel = level;
        v.pictureRange = kRange[level];
        seams_->ApplyDetailLevel(level);
        Say(kText[level]);
        return;
    }
    case 25:
        SetAutopilot(a.autopilotMode == 0 ? 1 : 0, a);  // lights the lamp
        return;
    case 30: {
        // The count is held to 0 to 6 so that the shift below stays valid.
        const int count = std::clamp<int>(a.engineCount, 0, 6);
        const int mask = (1 << count) - 1;
        // The key stops the engines once none is left to start, dead ones counting as done. With
        // four engines the mask is 15; running 7 and dead 8 make 15, so the engines are cut, while
        // running 7 alone starts the fourth.
        if (((a.enginesRunning | a.enginesDead) & mask) == mask) {
            CutEngines(a);
            ResetEngineStart(a);
            Say(count > 1 ? "Engines stopped." : "Engine stopped.");
            if (h.FilmRecording()) h.FilmState(14, 2);
        } else {
            StartEngines();
        }
        return;
    }
    case 31: case 32: case 33:
        if (a.vehicleClass == 3) {
            ShiftVehicleGear(action, a);
        } else if (!analogRudder) {
            // Steps of 16 up to 80 either way, so five presses go from centre to full rudder. With
            // an analog rudder these keys do nothing, as the axis sets the value.
            if (action == 31) a.rudder = static_cast<int16_t>(std::max(-80, a.rudder - 16));
            else if (action == 32) a.rudder = 0;
            else a.rudder = static_cast<int16_t>(std::min(80, a.rudder + 16));
            a.rudderInput = a.rudder;
        }
        return;
    case 35:
        // While a film plays without the controls taken, the key just leaves a request in the view
        // state and no input line opens.
        if (filmPlayback && !film.taken) {
            v.textRequested = true;
            return;
        }
        // The key that opened the line becomes its first character, except scan 1, which passes 0
        // instead.
        line.Open(scan == 1 ? 0 : static_cast<char>(ch));
        seams_->ShowTypedLine(">" + line.Text());
        return;
    case 36: case 37: {
        // The zoom keys work on what is in view: the map's step, the sight seen from inside, or
        // the distance of the external camera. The order of the tests matters, since the map goes
        // before the other two.
        const bool in = action == 36;
        if (v.mapView) {
            if (released) return;
            // Halving needs at least 2049 and doubling at most 8388607, so a step that is a power
            // of two stays between 2048 and 8388608.
            if (in && v.mapStep >= 2049) v.mapStep /= 2;
            else if (!in && v.mapStep <= 8388607) v.mapStep *= 2;
            v.mapMoved = true;
            seams_->SetMapCamera(v.mapX, v.mapY, v.mapStep);
        } else if (!offline || headToHead || !v.externalView) {
            if (v.bombsightView || a.weaponState.steppedTurret) {
                v.bombsightMagnification =
                    std::clamp(v.bombsightMagnification + (in ? -1 : 1), 1, 8);
            } else if (a.handling & kHandlingFighterSight) {
                StepPipperRange(in ? 1 : -1);
            }
        } else if (in) {
            // The nearest distance grows with the aircraft: a shapeRadius of 3120 gives 12480 /
            // 312 / 2 = 20. The floor of 5 also keeps zooming out alive, as 5 * 5 / 4 is 6 while 3
            // * 5 / 4 stays 3.
            const int32_t least =
                g_bombCameraOn ? 10 : std::max<int32_t>(5, a.shapeRadius * 4 / 312 / 2);
            v.cameraDistance = std::max(least, v.cameraDistance * 4 / 5);
        } else {
            v.cameraDistance = std::min<int32_t>(32767, v.cameraDistance * 5 / 4);
        }
        return;
    }
    case 38:
        if (a.handling & kHandlingJet) return;
        if (a.boostOn) a.boostOn = 0;
        else if (a.boostTicksLeft > 0) a.boostOn = 1;
        a.throttleLever = 200;
        return;
    case 67:
        // Unlike action 38, which toggles, this key can switch the boost on but not off, so
        // repeating it is harmless.
        if (a.handling & kHandlingJet) return;
        if (a.boostTicksLeft > 0 && !a.boostOn) {
            a.boostOn = 1;
            a.throttleLever = 200;
        }
        return;
    case 41:
        v.mouseShifted = !v.mouseShifted;
        Say(v.mouseShifted ? "mouse shifted" : "mouse unshifted");
        return;
    case 50:
        // In a film the camera key ends it, as its end record would.
        seams_->FilmCameraKey();
        return;
    case 55:
        seams_->NewFilm();
        return;
    case 51:
        if (offline && !headToHead && !v.mapView) {
            v.externalView = !v.externalView;
            g_viewedAircraft = 0;
            seams_->SelectCockpitArtView();
        }
        return;
    case 52: case 53:
        if (action == 52) seams_->ScrollMessagesUp();
        else seams_->ScrollMessagesDown();
        return;
    case 54:
        // A film or a purely local game can stop; a game shared over the link goes on for the
        // others.
        if (filmPlayback || (offline && !headToHead)) v.paused = !v.paused;
        return;
    case 56:
        if (filmPlayback || (offline && !headToHead)) {
            // The clock is saved and put back around the writing, so the time the picture takes
            // does not count as flight time. The sound is silent meanwhile.
            seams_->PauseSound(true);
            GameClockState clock;
            SaveGameClock(&clock);
            seams_->SaveScreenshot();
            RestoreGameClock(&clock);
            seams_->PauseSound(false);
        }
        return;
    case 58:
        // A second press hides the image, -1 meaning none. Otherwise the first test that holds
        // picks it, so a local mission goes before film playback, and that before ground vehicles.
        if (v.helpImage >= 0) {
            v.helpImage = -1;
        } else if (offline && !headToHead && missionLoaded) {
            v.helpImage = 4;
        } else if (filmPlayback && !film.taken) {
            v.helpImage = 1;
        } else if (GetPlaneCapabilities(a.type) & kCapGroundVehicle) {
            v.helpImage = 5;
        } else {
            v.helpImage = 0;
        }
        seams_->RedrawFlightScreen();
        return;
    case 59: case 60:
        // Ignored while a seek runs, so a seek is not started on top of another.
        if (filmPlayback && !seams_->FilmSeekRunning()) {
            Say(action == 59 ? "Seeking last film break..." : "Seeking next film break...");
            seams_->PauseSound(true);
            seams_->SeekFilmBreak(action == 59 ? -1 : 1);
        }
        return;
    case 61: case 62:
        if (filmPlayback) {
            // The film keeps its own speed (a seek sets it and gives it back).
            if (!seams_->FilmSeekRunning()) seams_->FilmSpeedStep(action == 61 ? -1 : 1);
        } else if (offline && !headToHead) {
            uint32_t num = 1, den = 1;
            GetTimeRatio(&num, &den);
            // Slowing down stops at normal time: 4/1 goes to SlowDownTime, but 3/2 divides to 1
            // and is set to normal. A zero denominator is caught before the division.
            if (action == 61 && (den == 0 || num / den <= 1)) SetNormalTimeRatio();
            else if (action == 61) SlowDownTime();
            else SpeedUpTime();
            // Read again after the change, so the message gives the ratio now in force.
            GetTimeRatio(&num, &den);
            Say(Fmt("Time now passes at %dx normal.", static_cast<int>(den ? num / den : 1)));
        }
        return;
    case 63:
        // The first press turns the labels on; later ones are counted as requests, which
        // SetTagMode sets back to 0 for mode 2.
        if (!v.playerLabels) v.playerLabels = true;
        else ++v.playerLabelRequests;
        return;
    case 64:
        if (filmPlayback) TakeControls(!film.taken);
        return;
    case 65:
        if (filmPlayback && film.taken)
            SetFilmFollowMode(!followMode, filmStart[0], filmStart[1], filmStart[2]);
        return;
    case 66:
        if (!v.panelShown) {
            v.panelShown = true;
            seams_->SetCockpitPanel(true);
            seams_->RedrawFlightScreen();
        }
        return;
    case 68:
        // The bomb camera: from now on each bomb is followed from its release down (one
        // already falling at once), or no more.
        g_bombCameraFollow = g_bombCameraFollow ? 0 : 1;
        if (g_bombCameraFollow) SetBombCamera(true, 0);
        else if (g_bombCameraOn) SetBombCamera(false, kBombRecords);
        return;
    case 71:
        ToggleMapView(!v.mapView);
        return;
    case 73:
        v.viewDirection = 0;
        v.viewSet = 0;
        v.viewChanged = false;
        // With the map up the cockpit art waits; ToggleMapView selects it on leaving and also puts
        // back the view direction saved earlier.
        if (!v.mapView) seams_->SelectCockpitArtView();
        return;
    case 94:
        v.keyShift = !v.keyShift;
        return;
    case 95:
        seams_->NextWaypoint();
        Say(::DoFlightAction(action, a, c, actions));
        return;
    case 96:
        Say(::DoFlightAction(action, a, c, actions), 1);
        return;
    default:
        // Runs the listed view actions in turn, so that a diagonal builds up from two directions.
        // From direction 0, action 74 runs 1 and 4: direction 6, then 7.
        if (action >= 74 && action <= 93) {
            for (int sub : kCombinedViews[action - 74])
                if (sub) ViewKey(sub, scan);
            return;
        }
        // The shared action reads these from its own state object, so they are copied just before
        // the call.
        actions.headToHead = headToHead;
        actions.now = now;
        Say(::DoFlightAction(action, a, c, actions));
        return;
    }
}

// ---- keys ------------------------------------------------------------------------------

void FlightCommands::ProcessQueuedKeys(FlightKeyboard& kb, bool running) {
    // Takes the queued keys in order. Whether a line is being typed is asked anew for each key,
    // because an action may open the line halfway through the queue and the keys behind it are
    // then text.
    int ch = 0, scan = 0;
    while (running && kb.KeysPending() && kb.NextKey(&ch, &scan)) {
        if (line.typing) {
            // Keys without a character are swallowed while typing and do not run as commands.
            if (ch != 0) {
                line.TypeLineKey(ch);
                // The input line shows the prompt and the text, and is cleared at the end.
                seams_->ShowTypedLine(line.typing ? ">" + line.Text() : std::string());
            }
            continue;
        }
        // The release bit is stripped so that press and release find the same binding; the full
        // scan still goes to the action, which can tell them apart. In the result bit 0x80 marks a
        // held command, and the low seven bits are the action.
        const int cmd = kb.LookupKeyBinding(scan & 0x7F, kb.Modifiers());
        if (cmd == 0) continue;
        // Held commands come from the held keys; in the map view their keys scroll and zoom.
        if (!(cmd & 0x80) || view.mapView) DoFlightAction(ch, scan, cmd & 0x7F);
    }
}

// Meant to run once per frame: queued strokes first, then the keys down at this moment, and
// EndFrame last to close the set of held commands.
void FlightCommands::PollFlightKeys(FlightKeyboard& kb, bool running) {
    if (kb.KeysPending()) ProcessQueuedKeys(kb, running);
    // Tested after the queue, which may just have opened the line; otherwise keys held while
    // typing would also steer the aircraft.
    if (line.typing) return;
    const int modifiers = kb.Modifiers();
    for (int scan = 1; scan <= 168; ++scan) {
        if (!kb.KeyHeld(scan)) continue;
        // Joystick buttons: the upper ones shift with the key-binding shift.
        const int m = scan <= 146 ? modifiers : (scan >= 155 && view.keyShift ? 0x800 : 0);
        // Modifiers count up to scan 146. Scan 150 is looked up with 0, and 160 with 0x800 while
        // action 94 has keyShift on.
        const int cmd = kb.LookupKeyBinding(scan, m);
        if (cmd & 0x80) held.Held(cmd & 0x7F);
    }
    held.EndFrame();
}

// ---- typed line ----------------------------------------------------------------------

void FlightCommands::ParseTypedLine(const std::string& text) {
    // The first character that is not a blank decides. "g 2" is letter command g with the rest
    // "2"; a line starting with / ' or ` is an order or a message. A blank line does nothing.
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return;
    const char first = text[start];
    if (first != '/' && first != '\'' && first != '`') {
        DoLetterCommand(first, SkipBlanks(text, start + 1));
        return;
    }
    const std::string whole = text.substr(start);
    // The line is shown and filmed before it is sorted, so it appears even if its order is then
    // refused.
    Say(whole);
    FilmMessage(whole);
    if (headToHead) {
        seams_->SendKindText(11, whole);
        seams_->SendPositionSample();
    } else if (offline) {
        if (first == '\'') {
            const Aircraft* a = g_pOwnAircraft;
            if (a && IsOwnPerson(*a)) return;
            // The mark is cut off before parsing. Without a groupByName function every name looks
            // up as -1.
            const SquadOrder o = ParseSquadOrder(
                whole.substr(1), [this](const std::string& w) { return groupByName ? groupByName(w) : -1; });
            if (!o.error.empty()) Say(o.error);
            else seams_->ApplySquadOrder(o);
        } else if (first == '/') {
            SetTagMode(whole.substr(1));
        }
    } else if (first == '/') {
        // Online a slash line is tried as a tag mode here and also sent, without its slash, as
        // kind 5. Other marked lines go out whole as kind 6.
        SetTagMode(whole.substr(1));
        seams_->SendKindText(5, whole.substr(1));
    } else {
        seams_->SendKindText(6, whole);
    }
}

// Accepts *r and a mode letter in either case and leaves other text alone, so any slash line can
// be passed in. "*RB" sets mode 3.
void FlightCommands::SetTagMode(const std::string& text) {
    if (text.size() < 3 || text[0] != '*' || Lower(text[1]) != 'r') return;
    switch (Lower(text[2])) {
    case 'b': view.tagMode = 3; break;
    case 'e':
        view.tagMode = 2;
        view.playerLabelRequests = 0;  // the player labels start again from the first
        break;
    case 'f': view.tagMode = 1; break;
    case 'u': view.tagMode = 0; break;
    default: break;
    }
}

// Builds the text a player would have typed after the slash, so the letter command and the typed
// form have the same effect here and over the link.
void FlightCommands::SendTagMode(char letter) {
    const std::string text = std::string("*r") + letter;
    SetTagMode(text);
    if (!offline && !headToHead && !filmPlayback) seams_->SendKindText(5, text);
}

void FlightCommands::ToggleBombBay() {
    Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    Aircraft& a = *own;
    if (a.crewStation != 0 || onlineSlot || !(a.handling & kHandlingBombing)) {
        Say("No bombing controls here.");
        return;
    }
    if (a.ordnanceDefault <= 0) {
        Say("No bombs loaded");
        return;
    }
    // On an aircraft without bay doors the same field serves as the arming switch, which is why
    // the messages differ.
    const bool doors = (a.handling & kHandlingBombBay) != 0;
    std::string msg;
    // Doors can be moved with no bombs left; without doors an empty aircraft gets "Out of bombs."
    if (a.ordnanceCount > 0 || doors) {
        a.bayDoorsOpen = a.bayDoorsOpen ? 0 : 1;
        if (doors) {
            msg = a.bayDoorsOpen ? "Bay doors open." : "Bay doors closed.";
            seams_->PlaySound(CommandSound::BayDoors, 0);
        } else {
            msg = a.bayDoorsOpen ? "Bombs armed." : "Bombs disarmed.";
        }
    } else {
        msg = "Out of bombs.";
    }
    Say(msg);
    FilmMessage(msg);
}

// The argument on must be the opposite of view.bombsightView, as the view is flipped below and not
// set from it. A repeated "on" would also overwrite the two saved values.
void FlightCommands::ToggleBombsight(bool on) {
    Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    Aircraft& a = *own;
    if (on) {
        // Saved before the autopilot is engaged, so that leaving the sight can tell whether it was
        // on by the player's choice.
        savedAutopilot_ = a.autopilotMode;
        if (a.autopilotMode == 0) SetAutopilot(1, a);
        savedPictureRange_ = view.pictureRange;
        view.pictureRange = 0;
    } else {
        view.pictureRange = savedPictureRange_;
        // Switched off again just when it was off before the sight; an autopilot already on stays
        // on.
        if (savedAutopilot_ == 0 && a.autopilotMode != 0) SetAutopilot(0, a);
    }
    view.viewDirection = 0;
    view.viewSet = 0;
    view.viewChanged = false;
    view.bombsightView = !view.bombsightView;
    seams_->SelectCockpitArtView();
    Hooks().UpdateAutopilotLamp(a.autopilotMode != 0);
    seams_->RedrawFlightScreen();
}

// Goes to the first station whose code has this letter; later stations sharing it are not reached.
// Without a match nothing changes and nothing is said.
void FlightCommands::SelectCrewPositionByLetter(char letter) {
    const Aircraft* a = g_pOwnAircraft;
    if (!a) return;
    const std::vector<uint8_t>& codes = GetPlaneTypeEntry(a->type).crewStations;
    for (size_t i = 0; i < codes.size(); ++i) {
        const char l = PositionLetter(codes[i]);
        if (l != ' ' && l == Lower(letter)) {
            // The remainder keeps the sign in C++, so negative angles are lifted into 0 to 3599:
            // -100 becomes 3500.
            int base = a->stationBase % 3600;
            if (base < 0) base += 3600;
            ClearFlightCommandState();
            seams_->SelectCrewStation(static_cast<int>(i), base);
            // The new station looks its own way first.
            view.viewDirection = 0;
            view.viewSet = 0;
            view.viewChanged = false;
            seams_->SelectCockpitArtView();
            seams_->RedrawFlightScreen();
            return;
        }
    }
}

// The outcome is noted even when no flight run is active; a running one is ended at once, with
// slot 0 selected first.
void FlightCommands::EndWith(int outcome) {
    outcomeRequest = outcome;
    if (g_flightRun && g_flightRun->Running()) {
        SelectAircraftSlot(0);
        g_flightRun->EndAircraftFlight(outcome);
    }
}

// Gathers the facts, lets EndCommandOutcome judge them and ends the flight, unless the answer is
// negative, which means refused.
void FlightCommands::LetterEnd() {
    Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    Aircraft& a = *own;
    EndCommandInput in;
    in.offline = offline && !headToHead;
    in.headToHead = headToHead;
    in.missionLoaded = missionLoaded;
    in.onGround = a.floorAltitude >= a.altitude;
    in.stopped = a.airspeed == 0;
    in.surfaceType = a.surfaceObject ? Hooks().ObjectType(a.surfaceObject) : -1;
    if (in.offline && in.missionLoaded && in.onGround) {
        // Kept in a global as well, because LetterParachute reads it later to choose between
        // captured and bailed out.
        g_ownCaptured = Hooks().NearestSiteCountry(a.fineX, a.fineY) != ownGroupSide ? 1 : 0;
        in.captured = g_ownCaptured != 0;
        // Drawn for a captured pilot alone, so in other cases the command takes no number from the
        // game's random sequence.
        if (in.captured) in.draw = static_cast<int>(GameRandom(2));
    }
    const int outcome = EndCommandOutcome(in);
    if (outcome < 0) {
        Say("You have to be on the ground and stopped to END.");
        return;
    }
    Say("Ending mission...");
    EndWith(outcome);
}

// With a digit the pilot toggles that engine; without one, or from another crew station, the
// running engines are listed. One digit is read, so "12" means engine 1.
void FlightCommands::LetterEngines(const std::string& rest) {
    Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    Aircraft& a = *own;
    FlightHooks& h = Hooks();
    const int count = std::clamp<int>(a.engineCount, 0, 6);
    const bool digit = !rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]));
    if (!digit || a.crewStation != 0) {
        std::string s = Fmt("Engines on (of %d): ", count);
        for (int i = 0; i < count; ++i)
            if (a.enginesRunning & (1 << i)) s.push_back(static_cast<char>('1' + i));
        Say(s);
        return;
    }
    const int n = rest[0] - '0';
    if (n < 1 || n > count) {
        Say("Invalid engine");
        return;
    }
    const int bit = 1 << (n - 1);
    // Tested before the running bit, so a dead engine can be neither started nor stopped here.
    if (a.enginesDead & bit) {
        Say("Engine stalled");
        return;
    }
    if (a.enginesRunning & bit) {
        a.enginesRunning = static_cast<int16_t>(a.enginesRunning & ~bit);
        seams_->PlayEngineStop(n);
        // The general stop sound waits until the last engine is off, and type 19 has none.
        if (a.enginesRunning == 0 && a.type != 19) h.PlaySound(FlightSound::EngineStop, 0);
        Say(Fmt("Engine %d stopped", n));
        h.SendOwnStateRecord();
        // Film state 14 carries 1 for a start, 2 when action 30 stops the engines and 3 for one
        // engine stopped by number.
        if (h.FilmRecording()) h.FilmState(14, 3);
        return;
    }
    if (a.inWater || a.gLoad <= 0) return;
    a.enginesRunning = static_cast<int16_t>(a.enginesRunning | bit);
    g_engineStartVolume = g_effectsVolume / 3;
    h.PlaySound(FlightSound::EngineStartVolume, g_engineStartVolume);
    const int32_t t = static_cast<int32_t>(now) + seams_->PlayEngineStart(n);
    g_engineStartTicks[n - 1] = t;
    // The hold takes the tick of the engine just started, whereas StartEngines keeps that of the
    // first in its round.
    g_engineStartHold = t;
    a.enginesStarted = static_cast<int16_t>(a.enginesStarted & ~bit);
    h.SendOwnStateRecord();
    if (h.FilmRecording()) h.FilmState(14, 1);
    Say(count == 1 ? std::string("Engine starts") : Fmt("Engine %d started", n));
}

void FlightCommands::LetterPositions(const std::string& rest) {
    const Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    const Aircraft& a = *own;
    const bool pureOffline = offline && !headToHead;
    if (!rest.empty() && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        // A local game changes the station directly. In a link game the letter is sent as a
        // request instead, lowered by 33: 'p' (112) goes out as 79.
        if (pureOffline) SelectCrewPositionByLetter(rest[0]);
        else seams_->SendKind(7, {{static_cast<unsigned char>(rest[0]) - 33, 0}});
        return;
    }
    const bool vehicle = (GetPlaneCapabilities(a.type) & kCapGroundVehicle) != 0;
    const bool crew = onlineSlot || a.crewStation != 0;
    // In a link game the pilot of anything but a ground vehicle gets no list.
    if (!pureOffline && !crew && !vehicle) return;
    const bool skipPilot = !pureOffline && crew;
    std::string s = "Positions on this plane: ";
    for (uint8_t code : GetPlaneTypeEntry(a.type).crewStations) {
        // Crew members in a link game are not offered the pilot's seat.
        if (code == kCrewPilot && skipPilot) continue;
        const char l = PositionLetter(code);
        if (l != ' ') s.push_back(l);
    }
    Say(s);
}

void FlightCommands::LetterOption(const std::string& rest) {
    // An empty rest gives 0, which matches no case and ends as an illegal option.
    const char o = rest.empty() ? 0 : static_cast<char>(Lower(rest[0]));
    FlightViewState& v = view;
    switch (o) {
    case 'd':
        v.overlayShown = !v.overlayShown;
        // Turning the overlay off needs a redraw to clear what it had drawn.
        if (!v.overlayShown) seams_->RedrawFlightScreen();
        return;
    case 'f': v.displayFlag = !v.displayFlag; return;
    case 'h':
        v.detailBit1000 = !v.detailBit1000;
        seams_->ApplyDetailLevel(v.detailLevel);
        return;
    case 'j':
        // "j1" toggles the hold. A plain "j" does the first thing that applies: release the hold,
        // stop the stick forces, or reset the filter.
        if (rest.size() > 1 && rest[1] == '1') v.stickFilterHold = !v.stickFilterHold;
        else if (v.stickFilterHold) v.stickFilterHold = false;
        else if (!seams_->StopStickForces()) seams_->ResetStickFilter();
        return;
    case 'l': seams_->ToggleShowLongNames(); return;
    case 'm': seams_->StepMinFps(); return;
    case 'n': v.renderFlag10000 = !v.renderFlag10000; return;
    case 'q': seams_->ToggleVoiceMute(); return;
    case 'r': return;
    case 's': seams_->ToggleSoundPause(); return;
    case 'u':
        // The switch belongs to someone else and may be absent; the option then does nothing.
        if (limitedUpdate) {
            *limitedUpdate = !*limitedUpdate;
            Say(*limitedUpdate ? "Limited Update On" : "Limited Update Off");
        }
        return;
    case 'w': seams_->ToggleShowSectorLabels(); return;
    default: Say("Illegal option!"); return;
    }
}

void FlightCommands::LetterSight(const std::string& rest) {
    Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    Aircraft& a = *own;
    WeaponState& w = a.weaponState;
    const char o = rest.empty() ? 0 : static_cast<char>(Lower(rest[0]));
    switch (o) {
    case 'b':
        a.sightSize = 30;
        StepPipperRange(0);
        Say("Bombers at 400 yds.");
        break;
    case 'd':
        if (w.bombsightAvailable) {
            Say("Bombing sight.");
            w.bombingSight = 1;
        } else {
            Say("No bombsight.");
        }
        break;
    case 'f':
        a.sightSize = 18;
        StepPipperRange(0);
        Say("Fighters at 400 yds.");
        break;
    case 'g':
        Say("Gunnery sight.");
        w.bombingSight = 0;
        w.weaponSightShown = 1;
        break;
    case 0:
        w.weaponSightShown = w.weaponSightShown ? 0 : 1;
        Say(w.weaponSightShown ? "Weapon sight on." : "Weapon sight off.");
        // With a lead sight the redraw below is skipped.
        if (w.leadSight) return;
        break;
    default:
        Say("Illegal option!");
        return;
    }
    seams_->RedrawFlightScreen();
}

void FlightCommands::LetterParachute() {
    Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    Aircraft& a = *own;
    // The ripcord needs more than 640 units above the floor; lower down the key does nothing for
    // type 19.
    const bool high = a.altitude - a.floorAltitude > 640;
    const bool online = !offline && !headToHead;
    if (online) {
        // Online, standing still on the ground makes this command the same as END.
        if (a.floorAltitude >= a.altitude && a.airspeed == 0) {
            LetterEnd();
        } else if (a.type == 19) {
            if (high) {
                PullRipcord(a);
                seams_->SendKind(9, {});
            }
        } else if (a.type != 20) {
            EndWith(kOutcomeBailedOut);
        }
        return;
    }
    if (a.type == 19) {
        if (high) PullRipcord(a);
        return;
    }
    if (a.type != 20) {
        // Judged before BailOutPilot runs, while the own aircraft's fields still describe the
        // machine being left.
        abandonedIntact = a.hitPoints == 84 && a.fuelRemainder >= 1 && a.ammoRounds >= 1;
        if (offline && !headToHead && missionLoaded) seams_->ReleasePilotAircraft();
        SelectAircraftSlot(0);
        if (BailOutPilot(a) == 0) EndWith(kOutcomeCrashed);  // on the ground at speed
        return;
    }
    // Type 20 is what remains here. A random number is drawn just for a pilot marked captured, as
    // && stops at a zero flag.
    if (offline && !headToHead) {
        if (!missionLoaded) EndWith(0);
        else EndWith(g_ownCaptured && GameRandom(2) == 1 ? kOutcomeCaptured : kOutcomeBailedOut);
    }
}

void FlightCommands::LetterSector() {
    const Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    const Aircraft& a = *own;
    // Countries 1 to 3 become A to C; other values show as a blank.
    auto countryLetter = [](int32_t c) { return c >= 1 && c <= 3 ? static_cast<char>('A' + c - 1) : ' '; };
    char buf[96];
    // A sector is 32768 units wide and the numbers wrap at 32: posX 100000 is sector 3.
    std::snprintf(buf, sizeof buf, "Sector: (%d,%d) [%c]", (a.posX / 32768) & 31,
                  (a.posY / 32768) & 31, countryLetter(Hooks().NearestSiteCountry(a.fineX, a.fineY)));
    Say(buf);
    int32_t x = 0, y = 0, z = 0;
    int16_t heading = 0;
    // The start line is left out when the placement is not found. The coordinates are multiplied
    // by 16 because the site lookup takes fine units.
    if (Hooks().AirfieldPlacement(startPlacement, &x, &y, &z, &heading)) {
        std::snprintf(buf, sizeof buf, "Start: (%d,%d) [%c]", (x / 32768) & 31, (y / 32768) & 31,
                      countryLetter(Hooks().NearestSiteCountry(x * 16, y * 16)));
        Say(buf);
    }
}

void FlightCommands::DoLetterCommand(char letter, const std::string& rest) {
    const int l = Lower(letter);
    static const std::string kUnused = "fhklnquxy";
    // The range is tested first; unused letters are then refused with the same message, which
    // shows the letter as typed.
    if (l < 'a' || l > 'z' || kUnused.find(static_cast<char>(l)) != std::string::npos) {
        Say(Fmt("invalid command -> %c", static_cast<unsigned char>(letter)));
        return;
    }
    Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    Aircraft& a = *own;
    const bool online = !offline && !headToHead;
    int n = 0;
    switch (l) {
    case 'a':
        ToggleBombBay();
        return;
    case 'b': {
        // A failed parse leaves n at 0, which the limits below raise to 1. With a capacity of 4,
        // "b9" gives 4 and "b" gives 1; type 21 is set to 0 whatever was typed.
        ParseNumber(rest, &n, nullptr);
        const PlaneData* d = GetPlaneData(a.type);
        const int capacity = d ? d->defaultStores : 0;
        n = std::max(1, std::min(n, capacity));
        if (a.type == 21) n = 0;
        actions.bombsPerRelease = n;
        Say(Fmt("Will drop %d bomb(s).", n));
        return;
    }
    case 'c': {
        std::string after;
        if (ParseNumber(rest, &n, &after)) {
            // The difference of the sizes is the number of characters read, so at most two are
            // accepted: "11" works, "+11" is ignored.
            if (n >= 1 && n <= 11 && rest.size() - after.size() <= 2) view.maxTagged = n;
            return;
        }
        const int o = rest.empty() ? 0 : Lower(rest[0]);
        if (o == 'b' || o == 'e' || o == 'f' || o == 'u') SendTagMode(static_cast<char>(o));
        else if (o == 'i') view.tagShortId = !view.tagShortId;
        else if (o == 'r') view.tagShortRange = !view.tagShortRange;
        return;
    }
    case 'd':
    case 'v': {
        LinkDelayStats s;
        // The figures exist for an online game alone; elsewhere the command stays silent.
        if (!online || !seams_->LinkDelay(static_cast<char>(l), &s)) return;
        Say(Fmt2(l == 'd' ? "delay = %dms trips = %d" : "variance = %dms  samples = %d", s.value,
                 s.count));
        Say(Fmt2("hist = %d-%dms", s.histLo, s.histHi));
        return;
    }
    case 'e':
        LetterEnd();
        return;
    case 'g':
        LetterEngines(rest);
        return;
    case 'i': {
        std::string msg;
        if (WriteVisibilitySnapshot(logDir, rest, &msg, snapshotSources)) Say(msg);
        else Say("Cannot write invisi.log");
        return;
    }
    case 'j':
        LetterPositions(rest);
        return;
    case 'm':
        if (ParseNumber(rest, &n, nullptr) && n >= 0 && n <= 2) view.radarRange = n;
        else Say("Invalid radar map range!");
        return;
    case 'o':
        LetterOption(rest);
        return;
    case 'p':
        LetterParachute();
        return;
    case 'r':
        if (!offline || headToHead) seams_->SendKind(3, {});
        return;
    case 's':
        LetterSight(rest);
        return;
    case 't':
        if (!online) {
            Say(Fmt("invalid command -> %c", static_cast<unsigned char>(letter)));
            return;
        }
        if (ParseNumber(rest, &n, nullptr) && n >= 1 && n <= 999) seams_->SendKind(4, {{n, 2}});
        else Say("Frequency out of range!");
        return;
    case 'w':
        LetterSector();
        return;
    case 'z':
        if (a.crewStation != 0 || onlineSlot) return;
        if (!(a.handling & kHandlingBombBay)) {
            Say("You have no bombsight.");
            return;
        }
        // The map has to go first: leaving it puts back the saved bombsightView, and the negation
        // in the next call must see that value.
        ToggleMapView(false);
        ToggleBombsight(!view.bombsightView);
        return;
    default:
        return;
    }
}

// ---- film take-over -------------------------------------------------------------------

void FlightCommands::TakeControls(bool take) {
    // Taking or giving back twice is ignored, so the saved player state is not overwritten by a
    // second call.
    if (!filmPlayback || take == film.taken) return;
    Aircraft* own = g_pOwnAircraft;
    if (!own) return;
    Aircraft& a = *own;
    std::string msg;
    if (take) {
        ClearTargetTables();
        film.SaveRestorePlayerState(a, true, now, &msg);
        // Mouse motion and stick filtering from the time of playback are discarded, so old input
        // does not move the aircraft at the take-over.
        seams_->DiscardMouseMotion();
        seams_->ResetStickFilter();
        seams_->CentreStickIndicator();
        g_localHits = 1;
        Hooks().SwitchGunStation(a, a.crewStation, -1);
    } else {
        film.SaveRestorePlayerState(a, false, now, &msg);
        g_localHits = 0;
        // Following depends on having the controls, so it ends when they go back to the film.
        followMode = false;
    }
    Say(msg);
}

void FlightCommands::SetFilmFollowMode(bool on, int32_t startX, int32_t startY,
                                       int32_t startAltitude) {
    if (!filmPlayback) return;
    followMode = on;
    if (!on) return;
    // The fixed camera is placed once, by the first call that turns following on; later calls keep
    // it. The altitude is scaled by 4 / 312: 780 becomes 10.
    if (!fixedCameraSet) {
        fixedCameraSet = true;
        fixedCamera[0] = startX;
        fixedCamera[1] = startY;
        fixedCamera[2] = startAltitude * 4 / 312;
    }
    Aircraft* a = g_pOwnAircraft;
    // Within 60 ticks of the take-over the aircraft is set back behind its place in the film, so
    // it starts out following.
    if (a && film.taken && now - film.takenTick < 60) {
        // 600 units back along the heading: (-600, 0) turned by the heading.
        int16_t s = 0, c = 16384;
        SinCosTenths(a->heading, &s, &c);
        // Sine and cosine are scaled by 16384. At heading 0 the cosine is 16384, so dx is -600 and
        // dy 0.
        const int32_t dx = Rnd14(-600 * static_cast<int32_t>(c));
        const int32_t dy = Rnd14(-600 * static_cast<int32_t>(s));
        a->posX += dx;
        a->posY += dy;
        // The fine position counts 16 to one coarse unit; both have to move together or they would
        // name different places.
        a->fineX += dx * 16;
        a->fineY += dy * 16;
    }
    seams_->ReapplyFilmState();
}
