/*
 * Turns what computer pilots have to say into text and hands it to the installed radio sink, or to
 * the message lines when none is set. Numbered lines of a pilot's program enter at DriverSay,
 * which takes a fixed text from the table or composes a course or landing report. Status and
 * position reports are built from the aircraft's state and go out through SayAs, which has the
 * speaker's aircraft selected while the line is sent. Apart from debug numbers, everything ends at
 * SendDroneRadio, where lines from flights led by another country than the player's are dropped.
 * Where several wordings exist, GameRandom picks one.
 */
#include "pilots/radio.h"

#include <cstdio>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapon_hooks.h"

namespace {

// While this holds a function it takes the place of AddMessageLine: a line goes to one or the
// other, not to both. Empty until SetDriverRadioSink is called, and empty again if that is given
// an empty sink.
DriverRadioSink g_radioSink;

// The radio lines a driver program says by number (opcode 12, flight strings 10000 + n).
// Our own texts, authored here once, every number 1..433, in the clipped style of the
// period's radio: grouped by what they are said for (1-20 the first programs' calls, 21-40
// formation, 41-60 navigation, 61-80 sightings, 81-100 attacking, 101-120 defending,
// 121-140 results, 141-160 own damage, 161-175 fuel and guns, 179-200 escort, 201-230
// bombing, 231-250 strafing and dive bombing, 251-270 torpedoes, 271-290 paratroops and
// supply, 291-310 patrols and vectors, 311-330 evading and aborting, 331-358 the landing,
// 359-380 fire, bailing out and ditching, 381-400 ground columns, 401-433 radio procedure
// and small talk). 176, 178, 353 and 358 are said by DriverSay itself (course report,
// nothing, landing reports by the ground under the aircraft); their texts here are what the
// number means.
struct NumberedLine {
    // The key that FlightRadioString compares with. It is not tied to the entry's place in the
    // array, so entries may be moved without changing what a program says.
    int n;
    const char* text;
};
// Keep the numbers unique: the search stops at the first match, so a second entry with the same
// number would not be found. Numbers from 434 up would not reach this table through DriverSay,
// which treats them as debug output.
const NumberedLine kRadioLines[] = {
    {1, "Roger."},
    {2, "Wilco."},
    {3, "Tally ho!"},
    {4, "Bandits, high!"},
    {5, "Bandits, low!"},
    {6, "Bogeys at twelve o'clock!"},
    {7, "Check six!"},
    {8, "Break, break!"},
    {9, "I've got him."},
    {10, "Splash one!"},
    {11, "Closing up."},
    {12, "Tighten it up."},
    {13, "Over the initial point."},
    {14, "On the bomb run."},
    {15, "Bombs away!"},
    {16, "Rendezvous complete."},
    {17, "Lost the escort."},
    {18, "Beginning the patrol."},
    {19, "Patrol complete."},
    {20, "Gear down, turning final."},
    {21, "Form up on me."},
    {22, "Joining up."},
    {23, "Slide in on my wing."},
    {24, "In position."},
    {25, "Close it up, we're strung out."},
    {26, "Loosen up a bit."},
    {27, "Echelon right."},
    {28, "Echelon left."},
    {29, "Going to line abreast."},
    {30, "Taking the high slot."},
    {31, "Number two, stay with me."},
    {32, "Number three, you have the second element."},
    {33, "Element lead, take your section."},
    {34, "Rejoining the flight."},
    {35, "Lost you in the cloud, say position."},
    {36, "Tally the flight, rejoining."},
    {37, "Falling behind, pulling power."},
    {38, "Holding station."},
    {39, "Nice and tight, boys."},
    {40, "Keep your spacing."},
    {41, "Coming left."},
    {42, "Coming right."},
    {43, "Turning onto the next leg."},
    {44, "Checkpoint coming up."},
    {45, "Over the checkpoint."},
    {46, "Steady on course."},
    {47, "Climbing to altitude."},
    {48, "Letting down."},
    {49, "Level at cruise."},
    {50, "On the way home."},
    {51, "Coast ahead."},
    {52, "Crossing the coast."},
    {53, "Crossing the lines."},
    {54, "Over enemy territory."},
    {55, "Back over friendly lines."},
    {56, "River below, on course."},
    {57, "Town off the left wing."},
    {58, "Field in sight."},
    {59, "Rally point ahead."},
    {60, "At the rally point."},
    {61, "Bogeys, two o'clock!"},
    {62, "Bogeys, three o'clock!"},
    {63, "Bogeys, four o'clock!"},
    {64, "Bogeys at six!"},
    {65, "Bogeys, eight o'clock!"},
    {66, "Bogeys, nine o'clock!"},
    {67, "Bogeys, ten o'clock!"},
    {68, "Bogeys, eleven o'clock!"},
    {69, "Bandits, one o'clock high!"},
    {70, "Bandits, eleven o'clock low!"},
    {71, "Bandits closing fast!"},
    {72, "Bandits coming out of the sun!"},
    {73, "Large formation ahead."},
    {74, "Bombers at twelve o'clock!"},
    {75, "Fighters escorting them."},
    {76, "Single bandit, low."},
    {77, "Bandits below, going away."},
    {78, "Contrails, high."},
    {79, "Bogey's a friendly."},
    {80, "Keep your eyes open."},
    {81, "Let's go get 'em!"},
    {82, "Going down on them."},
    {83, "Follow me in."},
    {84, "Take the one on the left."},
    {85, "Take the one on the right."},
    {86, "I'll take the leader."},
    {87, "Pick your targets."},
    {88, "Cover me, I'm going in."},
    {89, "I've got your back."},
    {90, "Attacking now!"},
    {91, "Making my pass."},
    {92, "Coming around again."},
    {93, "Firing!"},
    {94, "He's in my sights."},
    {95, "Closing on him."},
    {96, "He's turning, stay with him."},
    {97, "He's diving away."},
    {98, "He's climbing, watch him."},
    {99, "Stay on him!"},
    {100, "Don't let him get away!"},
    {101, "Break left!"},
    {102, "Break right!"},
    {103, "Bandit on your tail!"},
    {104, "He's on me, get him off!"},
    {105, "Shake him!"},
    {106, "Jinking hard!"},
    {107, "Diving away!"},
    {108, "Pulling up!"},
    {109, "Going into the clouds."},
    {110, "Tracers behind you!"},
    {111, "Watch your six!"},
    {112, "Reverse, reverse!"},
    {113, "Split up!"},
    {114, "Scissors with him."},
    {115, "He overshot!"},
    {116, "I'm clear."},
    {117, "You're clear."},
    {118, "Thanks, I owe you one."},
    {119, "Can't shake him!"},
    {120, "Somebody help me!"},
    {121, "Got him!"},
    {122, "He's going down!"},
    {123, "He's smoking!"},
    {124, "Scratch one bandit!"},
    {125, "That one's finished."},
    {126, "Flamer!"},
    {127, "He blew up!"},
    {128, "Chute! He got out."},
    {129, "Hit him hard."},
    {130, "Pieces coming off him."},
    {131, "Damaged one."},
    {132, "Probable, didn't see him hit."},
    {133, "Confirm that kill?"},
    {134, "Confirmed, he went in."},
    {135, "Missed him."},
    {136, "Can't get a clear shot."},
    {137, "Out of range."},
    {138, "Hold your fire, friendly!"},
    {139, "Watch your fire!"},
    {140, "Nice shooting!"},
    {141, "I'm taking hits!"},
    {142, "Lost my canopy."},
    {143, "Controls are sluggish."},
    {144, "Oil pressure dropping."},
    {145, "Engine's running rough."},
    {146, "Coolant's gone."},
    {147, "Losing altitude."},
    {148, "Holes in my wings."},
    {149, "Elevator's shot up."},
    {150, "Can't hold her level."},
    {151, "Windshield's covered in oil."},
    {152, "Tail gunner's hit!"},
    {153, "Radio's damaged, can you read me?"},
    {154, "Hydraulics are gone."},
    {155, "Gear won't come down."},
    {156, "Flaps are jammed."},
    {157, "One engine out."},
    {158, "Feathering the prop."},
    {159, "Smoke in the cockpit!"},
    {160, "Still flying, just barely."},
    {161, "Half my fuel's gone."},
    {162, "Fuel's getting low."},
    {163, "Leaking fuel."},
    {164, "Switching tanks."},
    {165, "Dropping tanks."},
    {166, "Tanks away."},
    {167, "Enough gas to get home."},
    {168, "Low on ammo."},
    {169, "Guns jammed!"},
    {170, "Clearing my guns."},
    {171, "Out of ammo, heading back."},
    {172, "One gun working."},
    {173, "Guns are hot."},
    {174, "Rounds left, still in it."},
    {175, "Winchester."},
    {176, "Changing course."},
    {177, "Say again?"},
    {178, "Standing by."},
    {179, "Escort in position."},
    {180, "Tally the big friends."},
    {181, "Big friends at twelve."},
    {182, "Taking the high cover."},
    {183, "Close escort, sticking tight."},
    {184, "Weaving over the bombers."},
    {185, "Bandits going for the bombers!"},
    {186, "Stay with the bombers!"},
    {187, "Don't chase them off."},
    {188, "Back to the bombers."},
    {189, "Bombers are on their own."},
    {190, "Where's our escort?"},
    {191, "Escort's engaged."},
    {192, "Escort turning back."},
    {193, "Little friends leaving."},
    {194, "Relief escort here."},
    {195, "Thanks for the company."},
    {196, "Covering your withdrawal."},
    {197, "Straggler, cover him."},
    {198, "Bomber going down!"},
    {199, "Chutes from the bomber."},
    {200, "Stay in the box!"},
    {201, "Bomb doors open."},
    {202, "Bomb doors closed."},
    {203, "Steady... steady..."},
    {204, "Left, left... steady."},
    {205, "Right... steady."},
    {206, "On the target."},
    {207, "Target in sight."},
    {208, "Can't see the target."},
    {209, "Clouds over the target."},
    {210, "Going around again."},
    {211, "Bombs gone!"},
    {212, "Bombs hung up!"},
    {213, "Salvo the bombs!"},
    {214, "Jettisoning the load."},
    {215, "Good hits on the target."},
    {216, "Bombs fell short."},
    {217, "Bombs went long."},
    {218, "Direct hit!"},
    {219, "Fires burning below."},
    {220, "Flak ahead."},
    {221, "Heavy flak!"},
    {222, "Flak's getting close."},
    {223, "Out of the flak."},
    {224, "Close up the box."},
    {225, "Rally off the target."},
    {226, "Turning for home."},
    {227, "Bombardier, she's yours."},
    {228, "Pilot, you have the airplane."},
    {229, "Lead bomber's hit!"},
    {230, "Taking over the lead."},
    {231, "Going down to strafe."},
    {232, "Strafing run."},
    {233, "Hitting the field."},
    {234, "Aircraft parked on the field!"},
    {235, "Hit those planes!"},
    {236, "Trucks on the road."},
    {237, "Shooting up the column."},
    {238, "Train below!"},
    {239, "Got the locomotive!"},
    {240, "Flak position, hit it."},
    {241, "Watch the ground fire."},
    {242, "Ground fire, heavy."},
    {243, "Too low, pull up!"},
    {244, "One more pass."},
    {245, "Pulling off the target."},
    {246, "Target's burning."},
    {247, "Nothing left down there."},
    {248, "Rockets away!"},
    {249, "Dive bombing now."},
    {250, "Pulling out of the dive."},
    {251, "Ships below."},
    {252, "Setting up the torpedo run."},
    {253, "Down on the deck."},
    {254, "Low and slow for the drop."},
    {255, "Steady on the run."},
    {256, "Fish away!"},
    {257, "Torpedo's running."},
    {258, "Torpedo hit!"},
    {259, "Torpedo missed."},
    {260, "Breaking off the run."},
    {261, "Ship's turning away."},
    {262, "Ship's firing at us."},
    {263, "Carrier in sight."},
    {264, "Destroyer screen ahead."},
    {265, "Ship's listing."},
    {266, "She's going down."},
    {267, "Still have my torpedo."},
    {268, "No torpedo, going home."},
    {269, "Spread out for the attack."},
    {270, "Hit the big one."},
    {271, "Drop zone ahead."},
    {272, "Red light, stand by."},
    {273, "Green light, go!"},
    {274, "Troops away!"},
    {275, "All out."},
    {276, "Jump complete."},
    {277, "Supplies away!"},
    {278, "Bundles dropped."},
    {279, "Canisters on the way down."},
    {280, "Right on the drop zone."},
    {281, "Drop was wide."},
    {282, "Slow down for the drop."},
    {283, "Lining up the drop."},
    {284, "Turning off the drop zone."},
    {285, "Troops on the ground."},
    {286, "Doors closed, heading home."},
    {287, "Glider released."},
    {288, "Tow line away."},
    {289, "Resupply complete."},
    {290, "Stick's away."},
    {291, "On patrol."},
    {292, "Nothing in sight."},
    {293, "Sector's quiet."},
    {294, "Orbiting the point."},
    {295, "Extending the beat."},
    {296, "Relieving the patrol."},
    {297, "Patrol relieved."},
    {298, "Control, we're airborne."},
    {299, "Control says bandits north."},
    {300, "Vector two seven zero."},
    {301, "Vector zero nine zero."},
    {302, "Vector one eight zero."},
    {303, "Vector three six zero."},
    {304, "Angels one five."},
    {305, "Angels two zero."},
    {306, "Buster!"},
    {307, "Gate!"},
    {308, "Pancake."},
    {309, "Free hunt, hunting."},
    {310, "Going hunting."},
    {311, "Evasive action!"},
    {312, "Corkscrew port!"},
    {313, "Corkscrew starboard!"},
    {314, "Diving for the deck."},
    {315, "Climbing into cloud."},
    {316, "Fighters, take evasive action!"},
    {317, "We're getting cut to pieces."},
    {318, "Aborting the run."},
    {319, "Mission's scrubbed."},
    {320, "Turning back."},
    {321, "Can't go on."},
    {322, "Too many of them."},
    {323, "Get out of here!"},
    {324, "Every man for himself."},
    {325, "Regroup!"},
    {326, "Regroup at the rally point."},
    {327, "Stick together!"},
    {328, "Keep formation, gunners keep firing."},
    {329, "Gunners, fire at will!"},
    {330, "Holding course."},
    {331, "Entering the pattern."},
    {332, "Downwind."},
    {333, "Turning base."},
    {334, "Gear down."},
    {335, "Gear down and locked."},
    {336, "Flaps down."},
    {337, "Three greens."},
    {338, "Over the fence."},
    {339, "Going around!"},
    {340, "Too fast, going around."},
    {341, "Runway's clear."},
    {342, "Runway's blocked."},
    {343, "Cleared to land."},
    {344, "Number two to land."},
    {345, "Number three to land."},
    {346, "Number four to land."},
    {347, "Holding for the landing."},
    {348, "Spacing out for the landing."},
    {349, "Landing lights on."},
    {350, "Wheels on the ground."},
    {351, "Taxiing in."},
    {352, "Engine off."},
    {353, "Down and safe."},
    {354, "Rough landing, but down."},
    {355, "Landed long."},
    {356, "Ground looped her."},
    {357, "Blew a tire."},
    {358, "Down off the field."},
    {359, "I'm getting out!"},
    {360, "Jump, jump, jump!"},
    {361, "Abandon ship!"},
    {362, "Everybody out!"},
    {363, "Crew bailing out."},
    {364, "Chute's open."},
    {365, "Chute didn't open!"},
    {366, "Pilot's out."},
    {367, "Canopy won't open!"},
    {368, "She's burning, get out!"},
    {369, "Fire in number one!"},
    {370, "Fire in number two!"},
    {371, "Fire's out."},
    {372, "Can't put out the fire."},
    {373, "Ditching!"},
    {374, "Bracing for the ditch."},
    {375, "In the drink."},
    {376, "Dinghy's out."},
    {377, "Mayday, mayday!"},
    {378, "Going in!"},
    {379, "Tell my girl..."},
    {380, "So long, fellas."},
    {381, "Column moving out."},
    {382, "Road clear ahead."},
    {383, "Halt!"},
    {384, "Aircraft! Take cover!"},
    {385, "Air attack!"},
    {386, "Scatter!"},
    {387, "Off the road!"},
    {388, "Into the trees!"},
    {389, "Gunners, open fire!"},
    {390, "Fire at the aircraft!"},
    {391, "He's coming back!"},
    {392, "Truck hit!"},
    {393, "Tank burning."},
    {394, "Column halted."},
    {395, "Move out again."},
    {396, "Column under attack."},
    {397, "Clear of the road."},
    {398, "Back on the road."},
    {399, "Convoy closing up."},
    {400, "Arrived."},
    {401, "Affirmative."},
    {402, "Negative."},
    {403, "Copy."},
    {404, "Will do."},
    {405, "Say your position."},
    {406, "Say your fuel state."},
    {407, "Report in."},
    {408, "Two, okay."},
    {409, "Three, okay."},
    {410, "Four, okay."},
    {411, "Radio check."},
    {412, "Loud and clear."},
    {413, "Weak but readable."},
    {414, "Stand by."},
    {415, "Wait one."},
    {416, "Hold it."},
    {417, "Go ahead."},
    {418, "Right behind you."},
    {419, "Watch it!"},
    {420, "Easy does it."},
    {421, "Good work, everybody."},
    {422, "That's the way."},
    {423, "Lousy weather."},
    {424, "Haze ahead."},
    {425, "Sun's in my eyes."},
    {426, "Icing up here."},
    {427, "Cold up here."},
    {428, "Getting dark."},
    {429, "Moon's up."},
    {430, "Quiet out here."},
    {431, "Long way home."},
    {432, "Coffee's waiting."},
    {433, "Over and out."},
};

// The format must hold exactly one int conversion. snprintf cuts the result at 95 characters and
// still terminates it, so a longer text is shortened and does not overrun the buffer.
std::string Format(const char* fmt, int a) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// Feet of a world-unit height (2 feet each).
int32_t Feet(int64_t z) { return static_cast<int32_t>(z * 2); }

// Adds half a step and lets the integer division drop the rest, so for heights and speeds from 0
// up a half goes upwards: with step 100, 149 gives 100 and 150 gives 200.
int32_t RoundTo(int32_t v, int32_t step) { return (v + step / 2) / step * step; }

}  // namespace

// Gives nullptr for a number that is not in the table; callers must test for it, as DriverSay does
// by staying silent. The text is a string literal, so the pointer stays valid and must not be
// freed.
const char* FlightRadioString(int n) {
    for (const NumberedLine& l : kRadioLines)
        if (l.n == n) return l.text;
    return nullptr;
}

// The list must not be empty, since one element is read whatever its size. The list itself ends
// with the caller's expression, but the pointer copied out of it remains good as long as the texts
// are string literals, as they are in the calls here.
const char* OneOfTexts(std::initializer_list<const char*> texts) {
    return texts.begin()[GameRandom(static_cast<uint32_t>(texts.size()))];
}

// A mission may bring its own wording for an event, and that wins. A null or empty answer counts
// as none and falls back to a random pick from the texts given; with a mission text no random
// number is drawn.
std::string SpeechText(int event, std::initializer_list<const char*> texts) {
    const char* own = WHooks().MissionSpeech(event);
    if (own && *own) return own;
    return OneOfTexts(texts);
}

void SetDriverRadioSink(DriverRadioSink sink) { g_radioSink = std::move(sink); }

// Decides by the country of the flight's leader, not of the speaker. No group means not heard,
// even before the player is looked at. With no aircraft in use in slot 0 there is no side to
// compare with, so any flight is heard. Once the player has an aircraft, a flight without a leader
// is not heard.
bool HeardByPlayer(const AIGroup* group) {
    if (!group) return false;
    const Aircraft* own = g_aircraft[0];
    if (!own || !(own->flags & kAircraftInUse)) return true;
    const Aircraft* lead = group->leader;
    return lead && lead->country == own->country;
}

namespace {

// A pilot speaks for his flight's side (its leader's country); the line of one without a
// flight or leader is passed on as it is.
bool SpeakerHeard(const PilotData& speaker) {
    // The leader is tested here because HeardByPlayer answers false for a missing group, and for a
    // missing leader while the player flies. Without this test the lines of such pilots would be
    // lost instead of passed on.
    if (speaker.group && speaker.group->leader) return HeardByPlayer(speaker.group);
    return true;
}

}  // namespace

// Drops a line without a speaker. The side test looks at the speaker's own group, which may differ
// from the group a caller such as DriverSay or CourseReport has tested already, so both tests
// count.
void SendDroneRadio(const PilotData* speaker, const std::string& text) {
    if (!speaker || !SpeakerHeard(*speaker)) return;
    if (g_radioSink) g_radioSink(speaker, text);
    else AddMessageLine(text.c_str(), 3);
}

// Needs a pilot with an aircraft and says nothing otherwise. The group plays no part; whether the
// line is heard is settled from the pilot's own group in SendDroneRadio.
void SayAs(AIGroup* group, PilotData* pilot, const std::string& text) {
    (void)group;
    if (!pilot || !pilot->aircraft) return;
    Aircraft* before = g_pCurAircraft;
    // Selected before the send and put back after it, so a sink that looks at the current aircraft
    // finds the speaker's, and the caller goes on with the one it had. An early return between the
    // two calls would leave the wrong aircraft selected.
    SelectAircraft(pilot->aircraft);
    SendDroneRadio(pilot, text);
    SelectAircraft(before);
}

// Numbers from 434 up are shown as debug text before any other test, so they appear without a
// group or pilot and whichever side is speaking. The rest need both, and a group the player can
// hear.
void DriverSay(AIGroup* group, PilotData* pilot, int n) {
    if (n >= 434) {
        AddMessageLine(Format("say debug %d", n).c_str(), 1);
        return;
    }
    if (!group || !pilot || !HeardByPlayer(group)) return;
    switch (n) {
    case 176: {
        // The player's own flight, or null when slot 0 is empty or has no pilot. A flight whose
        // parentId is the id of the player's flight keeps its course changes to itself: with the
        // player in flight 3, a flight with parent 3 is silent and one with parent 5 reports.
        // Without a player's flight the report is made.
        const AIGroup* own = g_aircraft[0] && g_aircraft[0]->pilot ? g_aircraft[0]->pilot->group : nullptr;
        if (!own || group->parentId != own->id) CourseReportSelf(group, pilot);
        return;
    }
    case 178: return;
    case 353: {
        const Aircraft* a = pilot->aircraft;
        // A missing aircraft or surface object becomes -1, which matches none of the types below
        // and so ends in the lines for a landing off the field.
        const int32_t type = a && a->surfaceObject ? Hooks().ObjectType(a->surfaceObject) : -1;
        // The object under the aircraft chooses the wording: 15 and 18 get the runway lines, 27
        // and 28 the arresting wire lines, and anything else is handed to case 358 by calling
        // DriverSay again. That goes one level deep, as 358 does not call back.
        if (type == 15 || type == 18)
            SendDroneRadio(pilot, OneOfTexts({"Made it down okay.", "Ah!  Got her down just fine.",
                                              "On the rollout after touchdown.", "Clearing the active.",
                                              "Wheels on the ground.  See you in debrief."}));
        else if (type == 27 || type == 28)
            SendDroneRadio(pilot, OneOfTexts({"Caught the third wire!", "Whew!  Caught the wire!",
                                              "Another CV landing...barely!", "Landed hard but I'm okay."}));
        else DriverSay(group, pilot, 358);
        return;
    }
    // Reached when a program says 358 itself and also from 353, so a change to these texts shows
    // in both.
    case 358:
        SendDroneRadio(pilot, OneOfTexts({"I'm down...not quite on a runway, but down.",
                                          "Didn't make the runway but I'm down.", "Made my own runway for this landing.",
                                          "Got her down OK...not on the runway, though.", "Had to ditch...I'm okay."}));
        return;
    default:
        // What arrives here is below 434 and not one of the special cases. Zero and negative
        // numbers are silent, and so is a number the table does not hold.
        if (n < 1) return;
        if (const char* text = FlightRadioString(n)) SendDroneRadio(pilot, text);
        return;
    }
}

// Rounds as coarsely as a pilot would speak: 12600 gives 13000, 1260 gives 1300. Exactly 10000
// still takes the step of 100, and heights up to 100 feet, negative ones included, are passed
// through unrounded.
int32_t RadioFeet(int32_t feet) {
    if (feet > 10000) return RoundTo(feet, 1000);
    if (feet > 100) return RoundTo(feet, 100);
    return feet;
}

// The offsets run from the aircraft to the goal in world units, dz included, so goalZ - dz is the
// aircraft's own altitude. The text carries the course to the nearest ten degrees; course, which
// may be null, receives it unrounded in tenths of a degree.
std::string CourseReportText(int32_t dx, int32_t dy, int32_t dz, int32_t goalZ, int16_t* course) {
    int64_t x = dx, y = dy, z = dz;
    // Halves all three together, which keeps the direction while bringing the numbers down: y *
    // 1000 / x then stays within 16384000 and fits the 32-bit argument below. The height does not
    // enter the course but does count towards the number of halvings. A small x can reach 0 here:
    // 1 against 40000 becomes 0 against 10000, which the next test takes up.
    while (std::llabs(x) > 16384 || std::llabs(y) > 16384 || std::llabs(z) > 16384) {
        x /= 2;
        y /= 2;
        z /= 2;
    }
    int32_t a;
    // Keeps the division below from meeting a zero x. A goal straight above or below the aircraft,
    // with both offsets 0, counts as +y and is reported as course 000.
    if (x == 0) a = y < 0 ? -900 : 900;
    else {
        // The slope goes in times 1000 and the angle comes back in tenths of a degree. The
        // quotient cannot tell a direction from its opposite, so half a turn is added when x is
        // negative. For x -100 and y 100 the slope is -1000, the angle -450, and with the half
        // turn 1350.
        a = ArcTanTenths(static_cast<int32_t>(y * 1000 / x));
        if (x < 0) a += 1800;
    }
    // Turns the angle counted from +x towards +y into a compass course counted from +y towards +x.
    // The 1350 of a goal to the north-west gives -450 and, a full turn added, 3150; a goal
    // straight along +x gives 900, east.
    int32_t h = 900 - a;
    if (h < 0) h += 3600;
    if (h >= 3600) h -= 3600;
    if (course) *course = static_cast<int16_t>(h);
    // Tenths are dropped first, then the degrees are rounded to the nearest ten: 3150 is spoken as
    // 320. From 355 degrees up the result is 360, while dead north reads 000.
    const int32_t degrees = (h / 10 + 5) / 10 * 10;
    const int32_t now = RadioFeet(Feet(static_cast<int64_t>(goalZ) - dz));
    const int32_t next = RadioFeet(Feet(goalZ));
    // Compares the heights as spoken, not as flown, so the report cannot speak of a climb between
    // two equal numbers: from 12600 to 13400 feet both round to 13000 and the text says level.
    const char* word = next == now ? "level at" : next > now ? "and climbing to" : "and descending to";
    char buf[96];
    std::snprintf(buf, sizeof buf, "Changing course to %03d, %s %d", static_cast<int>(degrees), word,
                  static_cast<int>(next));
    return buf;
}

// The group decides whether the report is made at all; a null group makes none. When the player
// cannot hear it, the pilot's reportedHeading also keeps its old value.
void CourseReport(AIGroup* group, PilotData* pilot, int32_t dx, int32_t dy, int32_t dz, int32_t goalZ) {
    if (!pilot || !HeardByPlayer(group)) return;
    int16_t h = 0;
    const std::string text = CourseReportText(dx, dy, dz, goalZ, &h);
    SendDroneRadio(pilot, text);
    // Stores the course in tenths of a degree before rounding, not the ten-degree figure that was
    // spoken.
    pilot->reportedHeading = h;
}

// Measures from the pilot's own aircraft, or from the group leader's when he has none; with
// neither there is no report. The goal is always the pilot's, so a pilot is required. goalZ and
// altitudeCoarse must be in the same unit, since they are subtracted directly.
void CourseReportSelf(AIGroup* group, PilotData* pilot) {
    const Aircraft* lead = pilot && pilot->aircraft ? pilot->aircraft : group ? group->leader : nullptr;
    if (!pilot || !lead) return;
    const Aircraft& a = *lead;
    CourseReport(group, pilot, pilot->goalX - a.posX, pilot->goalY - a.posY, pilot->goalZ - a.altitudeCoarse,
                 pilot->goalZ);
}

// Silent on the ground. The gravest state comes first and ends the report: dead engines, then
// damage beyond the pilot's nerve, then fire. Only an aircraft past those three goes on to speak
// of damage, fuel, guns and load, each in a message of its own, so their order here is the order
// heard.
void StatusReport(AIGroup* group, PilotData* pilot, Aircraft& a) {
    if (!pilot || a.groundContact) return;
    auto say = [&](const std::string& t) { SayAs(group, pilot, t); };
    // One bit for each engine: four engines give 15. The count is tested as well because with no
    // engines the mask is 0 and the comparison would hold, reporting a dead stick for an aircraft
    // that has no engine to lose.
    const int16_t all = static_cast<int16_t>((1 << a.engineCount) - 1);
    if (a.engineCount > 0 && (a.enginesDead & all) == all) {
        say(SpeechText(kSpeechDeadStick, {"I'm deadstick!", "I've lost power!", "I'm a glider!"}));
        return;
    }
    // The threshold is the pilot's own, and it comes before the fire test: with nerve 50, a
    // smoking aircraft at 45 hit points speaks of ditching, not of fire.
    if (a.hitPoints < pilot->nerve) {
        say(OneOfTexts({"Ditching...", "Can't make it to the airfield...ditching...", "Can't make it back...ditching...",
                        "My crate's shot up...ditching...", "Looking for a place to put her down."}));
        return;
    }
    // Smoke counts whatever the hit points, so the milder remarks below are for aircraft that do
    // not smoke: 42 to 62 points is hard hit, 63 to 83 lightly hit, and from 84 up damage is not
    // mentioned.
    if (a.hitPoints < 42 || a.smoking) {
        say(SpeechText(kSpeechOnFire, {"I'm on fire!", "My crate's blowing smoke!"}));
        return;
    }
    if (a.hitPoints < 63)
        say(OneOfTexts({"She's holding together...barely!", "Took a beating but she's still flying.",
                        "Took several hits, but my crate's still flying.", "Hit hard, but still flying for now."}));
    else if (a.hitPoints < 84)
        say(OneOfTexts({"Taken some hits...nothing serious.", "A hole or two in the wing - not bad.",
                        "I felt something hit me, but my crate seems okay.", "I have a few dings, but I'm okay."}));
    // The fractions are compared by multiplying in 64 bits, so nothing is lost to integer
    // division. With a capacity of 300 the steps lie at 225, 150, 60 and 20; below 20 the line
    // comes from SpeechText, where the mission may replace it. The tests must stay in falling
    // order, as each relies on the one before having failed.
    const int64_t f = a.fuel, c = a.fuelCapacity;
    if (4 * f >= 3 * c) say(OneOfTexts({"Plenty of gas left.", "Nearly full fuel here.", "Got almost a full tank of petrol."}));
    else if (2 * f >= c) say(OneOfTexts({"Better than half a tank here.", "Gauge shows a little over half full.", "Have half a tank of fuel."}));
    else if (5 * f >= c) say(OneOfTexts({"Getting low on fuel.", "Less than half a tank of fuel.", "Gauges show less than half a tank of gas."}));
    else if (30 * f >= 2 * c) say(OneOfTexts({"Fuel critical.", "Red light came on...low fuel here.", "Time to call the fuel truck...getting low."}));
    else say(SpeechText(kSpeechOutOfFuel, {"I'm out of fuel!", "Fuel critical here!", "Bingo fuel."}));
    const int64_t A = a.weaponState.fullAmmunition, L = a.weaponState.ammunition;
    // Without this test an aircraft that carries no ammunition would have equal counts, 0 and 0,
    // and would claim a full load.
    if (A > 0 && !(a.flags & 0x8)) {
        // With 1500 rounds at the start the steps lie at 1500, 1125, 750 and 100. There is no step
        // at a fifth as there is for fuel, so 700 rounds and 150 rounds draw from the same texts.
        // Below 100 the out of ammunition line is said although some rounds may remain.
        if (L == A) say(OneOfTexts({"Haven't fired a shot yet.", "Got my full ammo load.", "Ammo boxes and belts full."}));
        else if (4 * L >= 3 * A) say(OneOfTexts({"Plenty of bullets left.", "Still have lots of ammunition.", "Lots of ammo left."}));
        else if (2 * L >= A) say(OneOfTexts({"Still have better than half my ammo.", "About half my ammo's left...maybe more.", "Little over half my ammo's left."}));
        else if (30 * L >= 2 * A) say(OneOfTexts({"Getting low on bullets.", "Most of my ammo's spent.", "Still have ammo...not much."}));
        else say(SpeechText(kSpeechOutOfAmmo, {"Bingo ammo!", "No ammo!", "Out of bullets!"}));
    }
    if (a.ordnanceCount > 0) {
        // Both are needed: the type must be able to carry a torpedo and the aircraft must have its
        // alternative load. This is asked first, so a torpedo carrier with crew stations does not
        // speak of bombs; the count matters only for types without crew stations.
        const bool torpedo = (a.handling & kHandlingTorpedo) && a.altLoad != 0;
        if (torpedo) say(OneOfTexts({"Still have my torpedo.", "And my torpedo.", "Heavy."}));
        else if (GetPlaneCapabilities(a.type) & kCapCrewStations)
            say(OneOfTexts({"Full cargo of bombs.", "Still have my full bomb load.", "And bombs, of course."}));
        else if (a.ordnanceCount == 1) say(OneOfTexts({"Heavy.", "Got my egg.", "And an egg strapped to her."}));
        else say(OneOfTexts({"Heavy.", "Still have my full bomb load.", "And bombs, of course."}));
    }
}

// Sends one sentence in three messages, the first two ending in a comma, so they must go out in
// this order. Nothing is said on the ground.
void PositionReport(AIGroup* group, PilotData* pilot, Aircraft& a) {
    if (!pilot || a.groundContact) return;
    char buf[96];
    // A sector is 32768 world units on a side, and the mask keeps its number within 0 to 31: x
    // 100000 lies in sector 3, and 1048576 is 0 again.
    std::snprintf(buf, sizeof buf, "I'm in sector %d,%d,", static_cast<int>((a.posX / 32768) & 31),
                  static_cast<int>((a.posY / 32768) & 31));
    SayAs(group, pilot, buf);
    // Headings count from +x towards +y, a compass from north the other way round, hence the
    // subtraction from 900. Heading 1800 gives -90 and, with 360 added, 270. The rounding to tens
    // comes after the wrap so that it works on a number that is not negative.
    int32_t c = (900 - a.heading) / 10;
    if (c < 0) c += 360;
    c = (c + 5) / 10 * 10;
    int32_t feet = Feet(a.altitudeCoarse);
    // Differs from RadioFeet at low level: anything under 50 feet is spoken as 50, and from 50 up
    // the nearest hundred is used, so 60 feet reads as 100 and not as 60.
    if (feet < 50) feet = 50;
    else if (feet < 10000) feet = RoundTo(feet, 100);
    else feet = RoundTo(feet, 1000);
    std::snprintf(buf, sizeof buf, "heading %03d degrees at %d feet,", static_cast<int>(c), static_cast<int>(feet));
    SayAs(group, pilot, buf);
    // The airspeed is held in 64ths of a metre per second, and 1.94 turns metres per second into
    // knots: 6400 is 100 m/s, about 194 knots, spoken as 190.
    const int32_t knots = static_cast<int32_t>(a.indicatedAirspeed * 1.94 / 64);
    std::snprintf(buf, sizeof buf, "%d knots indicated airspeed.", static_cast<int>(RoundTo(knots, 10)));
    SayAs(group, pilot, buf);
}

