/*
 * Keeps default texts for the online rooms in a table keyed by number and hands it to the
 * platform's string table on request. Some texts are printf-style patterns, so an edited text must
 * keep its placeholders in the same count, type and order: 5519 takes one integer, 5520 one
 * character and 6216 three strings.
 */
#include "online/online_strings.h"

#include <mutex>

#include "frontend/side_names.h"
#include "platform/base/string_table.h"

namespace {

// The arena's, the officers clubs' and the headquarters' texts.
const platform::StringResource kClubStrings[] = {
    {5012, "Welcome to the Officers Club. Chat with the pilots of the arena here, read the roster on the notice "
           "board, or change your player ID and handle at the visitors' book."},
    {5013, "When you are ready to fly, click the map to choose an airfield, or go through the door to your "
           "country's headquarters."},
    {5014, "Select an arena and click Go to Arena, or double-click it."},
    {5015, "This is your country's headquarters. Read the kill board and the roster, or go down to the radio "
           "room to talk with your countrymen."},
    {6134, "Select a theater and click Go To Theater to see its arenas."},
    {5305, "View the Roster"},
    {5306, "Choose an\r\nAirfield"},
    {5307, "View the Kill Board"},
    {5308, "Move to\r\nOfficers Club"},
    {5309, "Other\r\nOfficers\r\nClubs"},
    {5310, "Go to\r\nHeadquarters"},
    {5311, "Change\r\nCountries"},
    {5312, "Return to the\r\nArena Screen"},
    {5433, "Moving to the selected arena..."},
    {5434, "Move to Radio Room"},
    {5519, "Officer's Club #%d"},
    {5520, "Join Country %c"},
    {5521, "Cancel"},
    {5800, "The mission file could not be loaded from disk. "},
    {6183, "View Your\nSquadron\nInformation"},
    {6184, "View Your\nSquadron\nOperations"},
    {6185, "Would you like to start a squadron?"},
    {6187, "Download failed.  Unable to open destination file %s."},
    {6188, "Download complete.  Your orders have been saved to %s."},
    {6189, "Download complete.  Your briefing has been saved to %s.  You can use the Mission Editor or a briefing "
           "room to view the briefing."},
    {6214, "Arena\nSettings"},
    {6216, "Orders from your CO, %s: Report to %s group %s immediately!"},
};

}  // namespace

// Repeated calls do no further work: call_once lets one caller register while others arriving
// meanwhile wait for it to finish. The side names are registered in the same step, so both sets
// are in place when this returns. If registration throws, the flag stays unset and the next call
// tries again.
void RegisterClubStrings() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterDefaultStrings(kClubStrings);
        RegisterSideNames();
    });
}
