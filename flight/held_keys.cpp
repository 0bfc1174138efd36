// Held commands: the keys of the key bindings marked as held, polled every frame.
#include <array>

#include "flight/flight_commands.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"

namespace {

// Combined view keys 74..93: the plain view keys each one holds.
constexpr std::array<std::array<int, 3>, 20> kHeldKeyCombined = {{
    {4, 1, 0}, {4, 6, 0}, {5, 1, 0}, {5, 6, 0}, {2, 1, 0}, {4, 2, 0}, {2, 6, 0}, {2, 5, 0}, {3, 1, 0}, {4, 3, 0},
    {3, 6, 0}, {3, 5, 0}, {2, 4, 1}, {2, 4, 6}, {2, 5, 1}, {2, 5, 6}, {3, 4, 1}, {3, 4, 6}, {3, 5, 1}, {3, 5, 6},
}};

// Moves value one step nearer to target without passing it: from 90 towards 100 with a step of 15,
// 105 is not below 100, so 100 itself is returned. The stick thus comes to rest on full deflection
// instead of swinging across it.
int HeldKeyToward(int value, int target, int step) {
    if (value < target) return value + step < target ? value + step : target;
    if (value > target) return value - step > target ? value - step : target;
    return value;
}

}  // namespace

bool FlightCommands::HeldCommandRepeats(int action) {
    switch (action) {
    case kKeyStickLeft: case kKeyStickRight: case kKeyStickForward: case kKeyStickBack: return true;
    default: return action >= 1 && action <= 96 && (ActionRestriction(action) & 0x40) != 0;
    }
}

void FlightCommands::CentreKeyboardStick() {
    g_keyStickRoll = 0;
    g_keyStickPitch = 0;
}

// The view and turret branches don't act on the key that came but work out the whole state anew
// from `held`. A release therefore takes the same path as a press, and `held` has to be up to date
// before this is called.
void FlightCommands::HandleFlightKey(int action, int released) {
    Aircraft* own = g_pOwnAircraft;
    FlightViewState& v = view;
    // A plain view key counts as held by itself or through a combined key: 82 is entry 8, {3, 1,
    // 0}, and so holds 3 and 1. The zeros only fill the row.
    auto viewHeld = [this](int key) {
        if (held.Active(key)) return true;
        for (int c = 74; c <= 93; ++c)
            if (held.Active(c))
                for (int k : kHeldKeyCombined[static_cast<size_t>(c - 74)])
                    if (k == key) return true;
        return false;
    };
    if ((action >= 1 && action <= 6) || action == 73 || (action >= 74 && action <= 93)) {
        if (v.helpImage >= 0) {
            if (!released) DoFlightAction(0, 0, action);
            return;
        }
        if (v.mapView || (v.bombsightView && !v.externalView)) {
            // The map scrolls with the plain view keys.
            if (v.mapView && !released && action <= 6) DoFlightAction(0, 0, action);
            return;
        }
        // Key 3 wins over 2, and below 6 wins over 1. With key 82 down the table is 2 and the
        // index 6; key 1 alone gives table 0 and index 0, the same as no key, so viewChanged stays
        // false.
        const int table = viewHeld(3) ? 2 : (viewHeld(2) ? 1 : 0);
        int index = 0;
        if (viewHeld(6)) index = viewHeld(4) ? 4 : (viewHeld(5) ? 5 : 3);
        else if (viewHeld(1)) index = viewHeld(4) ? 7 : (viewHeld(5) ? 8 : (table == 0 ? 0 : 6));
        else index = viewHeld(4) ? 1 : (viewHeld(5) ? 2 : 0);
        v.viewSet = table;
        v.viewDirection = index;
        v.viewChanged = index != 0 || table != 0;
        SelectArtView();
        return;
    }
    if (!own) return;
    Aircraft& a = *own;
    switch (action) {
    case 7: case 8: case 9: case 10: {
        // The earlier bits are kept so that turretTick starts only when the first turret key goes
        // down, not again when a second one joins. Keys 7 and 10 together give 4 | 2 = 6.
        const int16_t before = a.turretKeys;
        int16_t bits = held.Active(7) ? 4 : (held.Active(8) ? 8 : 0);
        bits = static_cast<int16_t>(bits | (held.Active(10) ? 2 : (held.Active(9) ? 1 : 0)));
        a.turretKeys = bits;
        if (bits != 0 && before == 0) a.weaponState.turretTick = static_cast<int32_t>(now);
        return;
    }
    case 12:
        if (!released) {
            a.brakes = 1;
        } else {
            a.brakes = 0;
            if (a.brakesMsgTick != 0) {
                a.brakesMsgTick = 0;
                Say("Brakes off.");
            }
        }
        return;
    case 94:
        v.keyShift = !released;
        return;
    case 97: case 98:
        if (pushToTalk && !filmPlayback) pushToTalk(action - 96, !released);
        return;
    case kKeyStickLeft: case kKeyStickRight: case kKeyStickForward: case kKeyStickBack: {
        // The stick keys work only at crew station 0, and during a film only once the film has
        // been taken over.
        if (a.crewStation != 0 || (filmPlayback && !film.taken)) return;
        if (g_keyStickMode == 0) {
            // The keyboard takes the stick where it stands.
            g_keyStickMode = 2;
            g_keyStickRoll = a.stickRoll;
            g_keyStickPitch = a.stickPitch;
        }
        const bool left = held.Active(kKeyStickLeft), right = held.Active(kKeyStickRight);
        const bool fwd = held.Active(kKeyStickForward), back = held.Active(kKeyStickBack);
        // Opposite keys held together cancel out to target 0, which centres the axis just as
        // releasing both does.
        const int rollTarget = left == right ? 0 : (left ? -kKeyStickFull : kKeyStickFull);
        const int pitchTarget = fwd == back ? 0 : (back ? kKeyStickFull : -kKeyStickFull);
        // An axis whose keys are up springs back to the centre.
        g_keyStickRoll = rollTarget == 0 ? 0 : HeldKeyToward(g_keyStickRoll, rollTarget, kKeyStickStep);
        g_keyStickPitch = pitchTarget == 0 ? 0 : HeldKeyToward(g_keyStickPitch, pitchTarget, kKeyStickStep);
        return;
    }
    default:
        // Presses go through in every case, releases only for actions whose restriction has bit
        // 0x20.
        if (!released || (ActionRestriction(action) & 0x20)) DoFlightAction(0, 0, action);
        return;
    }
}
