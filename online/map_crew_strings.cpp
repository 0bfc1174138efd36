/*
 * Supplies the default English texts for the situation map, airfield lists, crew messages and
 * mission briefings, as one constant table pairing a numeric id with its text.
 * RegisterMapCrewStrings hands the whole table to the platform's string table, so it has to run
 * before code that looks these ids up. Several texts are printf formats, and the number, order and
 * type of their placeholders are a contract with the code that fills them: 6017, for instance,
 * takes a string, an integer and a string. Line breaks and tabs inside the texts are part of the
 * layout.
 */
#include "online/online_strings.h"

#include <mutex>

#include "platform/base/string_table.h"

namespace {

// The situation map's, the airfield and report dialogs' and the crews' texts.
const platform::StringResource kMapCrewStrings[] = {
    {5018, "This is a map of the current arena. Your airfields are labeled with your country's color. Counter dots "
           "in a sector indicate planes in that area. Orange dots are enemy planes, do not take off near those! "
           "Click on one of your airfields for status information. Double click to go there."},
    {5411, "Move North"},
    {5412, "Move\r\nEast"},
    {5413, "Move South"},
    {5414, "Move\r\nWest"},
    {5415, "Zoom In"},
    {5416, "Zoom Out"},
    {5417, "Return to\nConference Room"},
    {5418, "Strategic\nInformation"},
    {5427, "Display Airfield List..."},
    {5505, "Not all crew have positions.\nAssign them for you?"},
    {5506, "Disband Crew"},
    {5507, "Leave Crew"},
    {5508, "You are now in the %s\r\nposition in %s's bomber."},
    {5509, "You have been denied the %s\r\nposition in %s's bomber."},
    {5510, "%s wishes to join your\r\ncrew in the %s position."},
    {5511, "%s - Pilot of %s"},
    {5590, "Country"},
    {5591, "Sorties"},
    {5592, "Victories"},
    {5593, "Planes Lost"},
    {5594, "Fighter Score"},
    {5595, "Bomber Score"},
    {5596, "Facility"},
    {5598, "Near"},
    {5599, "Status"},
    {5600, "Special"},
    {5601, "x"},
    {5602, "y"},
    {5603, "Record data to file..."},
    {5604, "Country\tSorties\tVictories\tPlanes lost\tFTR Score\tBMBR Score\r\n"},
    {5605, "Facility\tx\ty\tNear\tStatus\tSpecial\r\n"},
    {5606, "Toggle Long/Short Field Names"},
    {5607, "Toggle Sector Numbers"},
    {5692, "After Action\nReports"},
    {5693, "Assign Me\na Mission"},
    {5694, "Pilot"}, {5695, "Co-pilot"}, {5696, "Observer"}, {5697, "Navigator"}, {5698, "Tail Gunner"},
    {5699, "Upper Turret"}, {5700, "Chin Turret"}, {5701, "Ball Turret"}, {5702, "Left Waist"},
    {5703, "Right Waist"}, {5704, "Lower Turret"}, {5705, "Upper Gunner"}, {5706, "Nose Gunner"},
    {5707, "Lower Gunner"}, {5708, "Driver"}, {5709, "Gunner"}, {5710, "Upper"}, {5711, "Hull"},
    {5712, "Passenger"}, {5713, "Bombadier"},
    {5714, "Pilot"}, {5715, "Co-pilot"}, {5716, "Observer"}, {5717, "Navigator"}, {5718, "Tail"},
    {5719, "Upper"}, {5720, "Chin"}, {5721, "Ball"}, {5722, "Left Wst\n"}, {5723, "Right Wst\n"},
    {5724, "Lower"}, {5725, "Upper"}, {5726, "Nose"}, {5727, "Lower"}, {5728, "Driver"}, {5729, "Gunner"},
    {5730, "Upper"}, {5731, "Hull"}, {5732, "Passenger"}, {5733, "Bombadier"},
    {5822, "Open"},
    {5823, "Closed"},
    {5824, "Damaged"},
    {5825, "Cargo"},
    {5826, "Island"},
    {5827, "Carrier"},
    {5828, "Jeep"},
    {5829, "WWI"},
    {5830, "Jet"},
    {5831, "Normal"},
    {5832, "Unknown"},
    {5833, "Field"},
    {5834, "Status"},
    {5835, "Ammo %"},
    {5836, "Fuel %"},
    {5837, "Maint %"},
    {5838, "Type"},
    {6014, "Tactical Mission Briefing\r\n\r\n"},
    {6015, "Defensive Mission Briefing\r\n\r\n"},
    {6016, "Offensive Mission Briefing\r\n\r\n"},
    {6017, "You will take off from %s, and take a heading of %d degrees. Using your %s, "},
    {6018, "you will fly to %s, and bomb the %s. Once it has been destroyed, you will return to base."},
    {6019, "you will defend your field. Enemies have been sighted %s."},
    {6020, "you will fly to sector %d,%d and engage the enemy. Hit <esc> W in flight to see what sector you are "
           "in. Intelligence tells us the enemy is %s. "},
    {6021, "%d yards away"},
    {6023, "This feature has been turned off in this arena. Please try a different arena."},
    {6024, "ammo dump"},
    {6025, "fuel tanks"},
    {6026, "hangar"},
    {6027, "tower"},
    {6028, "a long distance away"},
    {6029, "There are not enough players in this arena for an offensive mission. Try a tactical or defensive "
           "mission."},
    {6049, "Headquarters has run out of missions for you, pilot. Even the cook has been sent up. Take the one "
           "you have or go and fly on your own."},
    {6053, "There are no buildings that need to be destroyed. Try an offensive or defensive mission."},
    {6102, "The operations officer has thrown his pencil at you and gone to lunch. No more missions until you "
           "take one of them."},
    {6121, "There are not enough players in this arena for a defensive mission. Try a tactical or offensive "
           "mission."},
};

}  // namespace

// Two groups of ids depend on their neighbours. Crew positions stand in two parallel runs of
// twenty, full names from 5694 and shorter ones from 5714, so a position's short form is its full
// id plus 20: 5698 "Tail Gunner" pairs with 5718 "Tail". A position added to one run needs its
// partner in the other. Briefing text 6017 ends in the middle of a sentence, and 6018, 6019 and
// 6020 each begin with a lower-case "you will" that can complete it.
void RegisterMapCrewStrings() {
    // The flag is static so that it outlives the call: later calls return without registering
    // again, and a thread arriving during the first registration waits until it is done.
    static std::once_flag once;
    // The lambda needs no capture because the table has static storage, which also keeps its texts
    // valid for the life of the program. If registration threw, the flag would stay unset and the
    // next call would try again.
    std::call_once(once, [] { platform::RegisterDefaultStrings(kMapCrewStrings); });
}
