/*
 * Holds the three built-in tables and the lookups over them, by ID or by row number. Two templates
 * do the work, and the six functions at the end tie them to a table. A lookup returns null or a
 * pointer into a table, and that memory lasts as long as the program or library is loaded. The
 * header must stay included here: its extern declarations give these const tables external
 * linkage, which a namespace-scope const lacks by default.
 */
#include "joystick/controller_models.h"

#include <cstring>

// Row order is the index of the by-index queries and the order of the controls dialog's lists.
const JoystickModel kJoystickModels[kJoystickModelCount] = {
    {0, 0, 0, 0, 0, 0, "NONE", "NONE", "Mouse", "mouse.dib"},
    {1, 0, 0, 0, 0, 2, "GENERIC", "NONE", "Generic 2-Button Joystick", "joystick.dib"},
    {1, 0, 0, 0, 0, 4, "GENERIC4", "NONE", "Generic 4-Button Joystick", "joystick.dib"},
    {1, 3, 4, 0, 0, 4, "GENHAT", "NONE", "Generic Joystick with Hat", "joystick.dib"},
    {2, 2, 4, 0, 0, 4, "TM_XL", "NONE", "ThrustMaster XL", "tmxl.dib"},
    {2, 2, 4, 0, 0, 4, "TM_FCS", "NONE", "ThrustMaster FCS", "tmfcs.dib"},
    {1, 0, 0, 0, 0, 1, "TM_FLCS", "NONE", "ThrustMaster FLCS", "tmflcs.dib"},
    {1, 3, 4, 0, 0, 6, "TM_MILL", "NONE", "ThrustMaster Millennium", "tmmill.dib"},
    {3, 3, 4, 0, 0, 4, "CH_PRO", "NONE", "CH Pro Flightstick", "chfltpro.dib"},
    {3, 3, 4, 3, 4, 6, "CH_CMBT", "NONE", "CH Combat Stick", "chf16cmb.dib"},
    {3, 3, 4, 3, 4, 6, "CH_FFX", "IFORCE", "CH Force F/X Stick", "chffx.dib"},
    {3, 0, 0, 0, 0, 1, "CH_FGHTR", "NONE", "CH Fighter Stick", "chf16fgh.dib"},
    {1, 0, 0, 0, 0, 2, "AG_PHNX", "NONE", "Gravis Firebird / Phoenix", "grphenix.dib"},
    {1, 0, 0, 0, 0, 0, "SC_TALON", "NONE", "Suncom Talon", "sceagle.dib"},
    {1, 0, 0, 0, 0, 0, "SC_EAGLE", "NONE", "Suncom Eagle", "sceagle.dib"},
    {2, 2, 4, 0, 0, 4, "LT_WE", "NONE", "WingMan Extreme", "ltwmex.dib"},
    {1, 3, 4, 0, 0, 6, "LT_WEDIG", "NONE", "WingMan Extreme Digital", "ltwmexd.dib"},
    {1, 3, 4, 0, 0, 8, "LT_WEF", "IFORCE2", "WingMan Extreme Force", "ltwmexf.dib"},
    {1, 3, 8, 0, 0, 8, "MS_SWPRO", "NONE", "SideWinder 3D Pro", "msswpro.dib"},
    {1, 3, 8, 0, 0, 8, "MS_SWFF", "Direct", "SideWinder Force Feedback Pro", "msswff.dib"},
    {3, 3, 4, 3, 4, 6, "S_X35F", "NONE", "Saitek X35F", "sx35f.dib"},
    {3, 0, 0, 0, 0, 4, "S_X36F", "NONE", "Saitek X36F", "sx35f.dib"},
};

// IDs are unique only within a table: CH_PRO is row 7 here, row 8 of the sticks and row 4 of the
// rudders, so an ID must go to the lookup of its own kind.
const ThrottleModel kThrottleModels[kThrottleModelCount] = {
    {0, 0, 16, "NONE", "Keyboard/Mouse", "kbdmouse.dib"},
    {0, 1, 16, "GENERIC", "Generic Analog Throttle Control", "wheel.dib"},
    {4, 0, 16, "TM_WCS_I", "ThrustMaster WCS-I", "tmwcsmi.dib"},
    {5, 1, 1, "TM_WCS_II", "ThrustMaster WCS-II", "tmwcsmii.dib"},
    {0, 1, 0, "TM_TQS", "ThrustMaster TQS", "tmtqs.dib"},
    {0, 2, 4, "TM_ATTACK", "ThrustMaster Attack", "tmattack.dib"},
    {0, 1, 16, "CH", "CH Throttle", "chthr.dib"},
    {5, 1, 0, "CH_PRO", "CH Pro Throttle", "chprothr.dib"},
    {0, 1, 16, "S_X35T", "Saitek X35T", "sx35t.dib"},
    {0, 1, 4, "S_X36T", "Saitek X36T", "sx35f.dib"},
    {0, 0, 16, "DIGITAL", "Generic Digital Throttle", "tmwcsmi.dib"},
};

// A new row in any of the tables needs its count in the header raised too. Too small a count fails
// to compile, while too large a one leaves zero-filled rows whose null id would reach strcmp.
const RudderModel kRudderModels[kRudderModelCount] = {
    {0, 0, "NONE", "Keyboard", "kbd.dib"},
    {1, 0, "GENERIC", "Generic Rudder Control", "pedals.dib"},
    {1, 0, "TM_RCS", "ThrustMaster RCS", "tmrcs.dib"},
    {1, 0, "CH", "CH Pedals", "chpdl.dib"},
    {1, 3, "CH_PRO", "CH Pro Pedals", "chpropdl.dib"},
};

namespace {

// N is deduced from the array reference, so the scan covers the whole table without a separate
// length. A plain pointer parameter would lose it.
template <typename Row, int N>
const Row* FindById(const Row (&table)[N], const char* id) {
    // strcmp needs two valid strings, so a null ID is answered before the scan.
    if (id == nullptr) {
        return nullptr;
    }
    for (const Row& row : table) {
        if (std::strcmp(row.id, id) == 0) {
            return &row;
        }
    }
    return nullptr;
}

// With N = 22, index 21 gives the last row, while 22 and -1 give null.
template <typename Row, int N>
const Row* RowAt(const Row (&table)[N], int n) {
    return n >= 0 && n < N ? &table[n] : nullptr;
}

}  // namespace

const JoystickModel* FindJoystickModel(const char* id) { return FindById(kJoystickModels, id); }
const ThrottleModel* FindThrottleModel(const char* id) { return FindById(kThrottleModels, id); }
const RudderModel* FindRudderModel(const char* id) { return FindById(kRudderModels, id); }

const JoystickModel* JoystickModelAt(int n) { return RowAt(kJoystickModels, n); }
const ThrottleModel* ThrottleModelAt(int n) { return RowAt(kThrottleModels, n); }
const RudderModel* RudderModelAt(int n) { return RowAt(kRudderModels, n); }
