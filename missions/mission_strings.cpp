// The mission module's default (English) string resources; a language catalogue may
// replace any of them.
#include <mutex>

#include "missions/mission.h"
#include "platform/base/string_table.h"

namespace {

// Entries with % conversions are printf-style formats, so a replacement text has to keep the same
// conversions in the same order as the arguments. In 20303 the last two %s stand together without
// a space, so the last argument must bring its own where one is wanted. In 20308 %02d pads to two
// digits: 3, 7 and 5 give "Waypoint 3 [7:05]:" before the order text.
const platform::StringResource kMissionStrings[] = {
    {20001, "United States"},
    {20002, "United Kingdom"},
    {20003, "Russian"},
    {20004, "German"},
    {20005, "North Korean"},
    {20006, "Japanese"},
    {20007, "Finnish"},
    {20020, "strafing"},
    {20021, "level bombing"},
    {20022, "dive bombing"},
    {20030, "primary target"},
    {20031, "secondary target"},
    {20040, "detached"},
    {20041, "close"},
    {20290, "Random Vehicle"},
    {20291, "Random Level Bomber"},
    {20292, "Random Dive Bomber"},
    {20293, "Random Fighter"},
    {20300,
     "\r\nThe following friendly groups are in the the theater:\r\n    %s\r\nThe following enemy groups "
     "are believed to be in the theater:\r\n    %s"},
    {20301, "Assignment:\r\n"},
    {20302, "%s group %s briefing:\r\n"},
    {20303, "    You will take %d %s%s.\r\n"},
    {20304, "    Mission clock begins at %s.\r\n\r\n"},
    {20305, "scramble"},
    {20306, "%d feet"},
    {20308, "Waypoint %d [%d:%02d]:\r\n    %s.\r\n"},
    {20408, "Proceed to next waypoint"},
    {20409, "Begin %s approach to %s"},
    {20410, "Rendezvous with escort %s"},
    {20411, "Starting point"},
    {20412, "Ending point"},
    {20413, "Rendezvous with %s and begin %s escort"},
    {20415, "Release escort"},
    {20416, "Begin patrol"},
    {20417, "End patrol"},
    {20444, "    Lead group %s.\r\n"},
    {20445, "    Command wing consisting of %s.\r\n"},
    {20446, "    Fly with %s.\r\n"},
    {20447, "    Crew for %s in group %s.\r\n"},
    {20500, "Region"},
    {20502, "Airfield"},
    {20503, "Building"},
    {20508, "Tower"},
    {20510, "Airplane"},
    {20516, "Asphalt"},
    {20522, "Bridge"},
    {20523, "Carrier"},
    {20564, "SRII Mission Files (*.msn) | *.msn;"},
    {20566, "All Files (*.*) | *.*;"},
    {20567, "Older Mission Files (*.scr;*.txt;*.hdr;*.des) | *.scr;*.txt;*.hdr;*.des;"},
    {20569, "The file %s was not found.\nCannot load mission."},
    {20570, "    You are %s.\r\n"},
    {20571, "    Your group includes %s.\r\n"},
    {20572, "    The group leader is %s.\r\n"},
    {20575, "Campaign Europe"},
    {20576, "Large Europe"},
    {20577, "Small Europe"},
    {20578, "WWI Europe"},
    {20579, "Campaign Pacific"},
    {20580, "Large Pacific"},
    {20581, "Small Pacific"},
    {20582, "Historic Europe"},
};

}  // namespace

void RegisterMissionStrings() {
    // The flag is shared by all calls of this function. The first call registers; a call that
    // arrives meanwhile from another thread waits until that is done, so no caller returns before
    // the defaults are in place. If the registration throws, the flag stays open and the next call
    // tries again.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kMissionStrings); });
}
