/*
 * Supplies the English default texts for the online rooms and puts them into the program's string
 * table. Each text is stored under a number, and the rooms' code asks for it by that number, so
 * the number ties this table to its callers. RegisterOnlineRoomStrings is the one entry point
 * here; it adds the table below and then calls the registrations of the related clubs, map, crew
 * and widget texts. InstallOnlineRooms passes it to the front end as the registerStrings callback.
 */
#include "online/online_strings.h"

#include <mutex>

#include "frontend/widget_strings.h"
#include "platform/base/string_table.h"

namespace {

// Texts holding %s, %d or %c are printf patterns: the caller supplies the arguments, so the
// number, kind and order of the placeholders must stay as they are. Text 5514 needs four integers,
// 5805 turns 3 into "Group 3", and 5516 takes a country letter. Text 5840 is a file dialog filter,
// pairs of label and pattern split by bars and ended by two bars, so its bars are syntax. The rows
// are not in strict order of id (5419 comes after 61219, 5538 after 6181), so search the whole
// table before giving a new text a number.
const platform::StringResource kOnlineRoomStrings[] = {
    {5225, "You are already in that country."},
    {5226, "That airfield is closed.\nPlease select another."},
    {5227, "You have already changed country today. You'll have to wait until tomorrow to change again."},
    {5228, "You are a member of a squadron and cannot defect."},
    {5229, "That airfield is temporarily out of action."},
    {5230, "You haven't chosen an airfield yet."},
    {5231, "That vehicle isn't available here.\nPlease select another."},
    {5232, "That vehicle isn't available here.\nPlease select another."},
    {5233, "That vehicle cannot carry any cargo."},
    {5234, "The manufacturing and maintenance has been damaged"},
    {5235, "Invalid country"},
    {5236, "There is no ranking data available."},
    {5239, "Invalid Arena"},
    {5247, "Unreadable data was received from the host."},
    {5248, "Messages received from the host:\n"},
    {5254, "Skyrend III was unable to connect to the host.\nYou must connect to fly online multiplayer.\nPlease try "
           "again."},
    {5255, "Skyrend III timed-out trying to connect to the host.\nYou must connect to fly online multiplayer.\nPlease "
           "try again."},
    {5319, "There was an error encountered when entering flight.\r\nPlease try again."},
    {5320, "Invalid Room"},
    {5321, "Invalid Field"},
    {5322, "Invalid Front End - please download a new version "},
    {5323, "Invalid Terrain - please download a new version"},
    {5324, "Invalid Handle"},
    {5325, "You must fly at an airfield."},
    {5326, "You must choose a plane before flying"},
    {5327, "Invalid filename on host - please call Customer Support"},
    {5328, "Invalid CPID"},
    {5329, "Invalid vehicle number"},
    {5330, "Invalid cargo"},
    {5331, "Invalid copyright string - please call Customer Support"},
    {5332, "Invalid vehicle position"},
    {5333, "Invalid command"},
    {5334, "Database Error - please call Customer Support"},
    {5335, "You must defect from neutral territory."},
    {5345, "The host you have contacted is using an out-dated switchboard.\nIt cannot support the current front-end."},
    {5346, "Your copy of Skyrend III is out of date.\nPlease download the current version."},
    {5347, "Your terrain data is out of data.\nPlease download the current version."},
    {5348, "Your authentication was garbled.\nPlease try again."},
    {5349, "The server has supplied an invalid arena number.\nThe arena you have selected is not acessible.\nPlease "
           "select another arena."},
    {5350, "The arena you selected is now full.\nPlease select a different arena."},
    {5351, "You are not running the version of Skyrend III required for this arena.\nPlease select a different arena "
           "or download the correct version."},
    {5352, "You are not using the terrain data required for this arena.\nPlease select a different arena or "
           "download the correct version."},
    {5407, "You have been blacklisted!\nYou are not welcome to fly in any arena."},
    {5408, "An error has occured on entering the selected arena.\nPlease try again, or select a different arena."},
    {6002, "The following terrain file(s) are old or otherwise invalid. Please download the latest version from your "
           "service provider.\n"},
    {6003, "\nYou will now be returned to the main arena selection screen."},
    {61216, "There is a shape file (.BSF) missing from your SUPPORT directory.  Please reinstall Skyrend III. "},
    {61217, "Initialization of the Application Instance Data Failed."},
    {61218, "Initialization of the Render List failed."},
    {61219, "Collision Map failed to load."},
    {5419, "You are persona non grata in your country.\nYou have killed friendly planes,\nand will not receive any "
           "more ammunition.\nYou will have to change countries\nto obtain ammunition from another country."},
    {5313, "Change User\r\nInformation"},
    {5354, "Enter a 1 to 5 character Player ID, with no spaces."},
    {5359, "That is not a valid player ID.\nPlease try again."},
    {5360, "Sorry, that player ID is already taken.\nPlease try again."},
    {5361, "That is not a valid handle.\nPlease try again."},
    {5397, "Are you sure you want to leave the arena?"},
    {5401, "Are you sure you want to return to the Main Airfield screen?"},
    {5432, "Establishing connection to the host..."},
    {5444, "You have dismissed the crew."},
    {5459, "You have left the crew."},
    {5489, "The pilot has disbanded the crew.\r\nDismissed!"},
    {5490, "You have been invited to %s's crew. Accept?"},
    {5491, "%s has rejected your invitation."},
    {5512, "\r\n%s to yourself: %s"},
    {5513, "\r\n%s to nobody: %s"},
    {5514, "\r\nUnknown host error (%d, %d, %d, %d)"},
    {5516, "You have defected to country %c."},
    {5517, "to All"},
    {5518, "(private)"},
    {5571, "Player Information"},
    {5572, "Player Score"},
    {5573, "Challenge to a duel"},
    {5574, "Create Group"},
    {5575, "Group Ops"},
    {5576, "Sort..."},
    {5577, "By handle"},
    {5578, "By ID"},
    {5579, "By Country"},
    {5580, "Invite to your squad"},
    {5805, "Group %d"},
    {5806, "All"},
    {5840, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"},
    {6181, "\r\nYou have declined an invitation from %s to join the %s squadron."},
    {5538, "That zone is currently closed."},
    {5539, "All available planes at this base are airborne.\r\nTry another air base or wait for a free slot."},
};

}  // namespace

// Must run before a room asks for one of these texts by number; the group list, for example, takes
// the label of its first row from 5806.
void RegisterOnlineRoomStrings() {
    // Shared by the calls of this function, so it has to outlive each of them; a plain local flag
    // would register the table again every time.
    static std::once_flag once;
    // Threads that arrive together wait until the first has finished, so none goes on with a
    // half-registered table. If the lambda throws, the flag stays unset and the next call tries
    // again.
    std::call_once(once, [] { platform::RegisterDefaultStrings(kOnlineRoomStrings); });
    // From here on the once flag no longer applies: these calls are made again at each call of
    // this function, so they have to bear repetition.
    RegisterClubStrings();
    RegisterMapCrewStrings();
    // The rooms' uploads and captures answer with the text window's messages.
    RegisterWidgetStrings();
}
