/*
 * Holds the default English texts of the offline rooms by number and puts them into the string
 * table once. Room code refers to a text by its number alone, so the registration must come before
 * the first lookup.
 */
#include "offline/offline_strings.h"

#include <mutex>

#include "platform/base/string_table.h"

namespace {

// The numbers are written out again as plain literals where the texts are used, for example 5541
// and 5542 in the operations room's message boxes, so a changed number must change there too.
// Placeholders come in two forms: 5761 and 6201 use printf marks such as %d, while 6200 and
// kUnsafeMissionNameText use %1. A reworded text has to keep the form its caller fills in. Line
// breaks differ as well, \r\n in some texts and a bare \n in others.
const platform::StringResource kOfflineRoomStrings[] = {
    {5024, "This is the theater selection screen. Click on a picture to go to that theater."},
    {5541, "There are no missions available for this theater of operations."},
    {5542, "There are no campaigns available for this theater of operations."},
    {5544, "CAMPAIGNS"},
    {5545, "MISSION ORDERS"},
    {5546, "CAMPAIGN ORDERS"},
    {5606, "Toggle Long/Short Field Names"},
    {5607, "Toggle Sector Numbers"},
    {5678, "Read Briefing"},
    {5754, "Help"},
    {5755, "More"},
    {5756, "Back"},
    {5757, "Close\r\nMission Selection"},
    {5758, "Erase"},
    {5759, "Erase Saved\r\nCampaign"},
    {5760, "Close\r\nCampaign Selection"},
    {5761, "Mission %d\r\n\r\n"},
    {5762, "Accept\r\nThis Mission"},
    {5763, "Decline\r\nThis Mission"},
    {5764, "Return to\nOperations Room"},
    {5780, "Select a Mission"},
    {5781, "Select a Campaign"},
    {5782, "Change Theater of Operations"},
    {5783, "Vehicle Information / Test Drive"},
    {5784, "Aircraft Information / Check Ride"},
    {5792, "Select World War II,\nEuropean Theater of Operations,\nAllied Forces"},
    {5793, "Select World War II,\nEuropean Theater of Operations,\nAxis Forces"},
    {5794, "Select World War II,\nPacific Theater of Operations,\nAllied Forces"},
    {5795, "Select World War II,\nPacific Theater of Operations,\nAxis Forces"},
    {5796, "Select World War I,\nAllied Forces"},
    {5797, "Select World War I,\nCentral Powers"},
    {5798, "Select Korean War,\nUnited Nations Forces"},
    {5799, "Select Korean War,\nNorth Korean Forces"},
    {6009, "Here is where you can select offline missions and theaters of operation.\r\n\r\nCampaigns are also "
           "available in the World War II Europe theater for both Axis and Allied sides.\r\n\r\nTo select a "
           "mission, click on the Missions chalkboard.  Theaters featuring campaigns will also have a Campaigns "
           "chalkboard.  Click on it to select either a new campaign or a campaign in progress.\r\n\r\nTo select "
           "a different theater of operations, click on the table with the map."},
    {6034, "Are you sure you want to delete the saved campaign?"},
    {6050, "Looking for Missions..."},
    {6051, "Looking for Campaigns..."},
    {6052, "Loading the Campaign..."},
    {6200, "Unable to write to campaign:\n %1."},
    {6201, "file=%s, reason=%d"},
    {kUnsafeMissionNameText, "The campaign names the mission file \"%1\", which is not a file of its missions "
                             "folder. The mission cannot be flown."},
    {20063, "Ace"},
};

}  // namespace

void RegisterOfflineRoomStrings() {
    // The flag lets several start-up paths call this without registering the table again, also
    // from different threads.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kOfflineRoomStrings); });
}
