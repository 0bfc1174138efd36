// The English texts of the shell, the rooms of the offline front end and their menus.
#include "frontend/shell_strings.h"

#include <mutex>

#include "frontend/offline_front.h"
#include "frontend/online_front.h"
#include "platform/base/string_table.h"

namespace {

// Each entry pairs a string id with its text, and code asks for the text by id, so an id must keep
// its meaning while the wording may change. The rows are not in strict id order: 6000 and 6001
// stand between 5245 and 5249, so look an id up before adding one. Some texts are pieces: 5003
// ends in the middle of a sentence that 5004 finishes, and 5245 has a %1 for a file name. Some
// wordings occur twice, such as 5269 and 5400, or 5264 and 5373, and a change to one leaves its
// twin as it was.
const platform::StringResource kShellStrings[] = {
    {5001, "Move your cursor over the area on the clipboard marked Controls and click your left mouse button. "
           "Then, select the flight controls on your system and configure them. For help at any time, press "
           "the F1 key. When you're done, click on the mechanic's arm to return to the main airfield.\r\n\r\n"},
    {5003, "Here's the Skyrend III Main Menu. When your mouse cursor is over an active hotspot, it changes from "
           "an arrow to an airplane. If you linger over a hotspot, a text description - known as a tooltip - "},
    {5004, "appears. Press your <alt> key to find all the active hotspots in any Skyrend III screen. A single, "
           "left mouse click takes you to the option described.\r\n\r\nThe first thing you probably want to do "
           "is setup your flight controls. Click on the Setup hangar."},
    {5005, "Click on the planes overhead to go online.\r\nNOTE: You can only go online from here if you've "
           "entered Skyrend III from your online service provider."},
    {5007, "Click on the mechanic's clipboard."},
    {5008, "Before you head out to fly, you might want to check out your sound setup. Click on the loudspeaker "
           "to the upper right to set and test your sound volume."},
    {5009, "Time to go online and fly. Exit the setup hangar by moving your mouse cursor to either the "
           "foreground or to the exit sign in the distance, and clicking."},
    {5011, "NOTE: In order to use a joystick or rudder pedals in Windows, you first have to install a joystick "
           "driver. If you have not done so, and you wish to use a joystick, exit the program now and consult "
           "the README.TXT file that came with your Skyrend II I software."},
    {5022, "\r\n\r\nTo fly an offline mission, click on the Missions hangar. For head-to-head play, click on the "
           "tower. "},
    {5023, "Credits"},
    {5218, "User Preferences"},
    {5238, "Error loading keyboard accelerators. Keys such as F1 (Help) and F10 (Radar Map) will not be "
           "available.\n"},
    {5245, "File %1 not found."},
    {6000, " and "},
    {6001, "The following terrain file(s) were not found in your SUPPORT directory. Please download them from your service provider.\n"},
    {5249, "You have not setup your controls.\nWould you like to do so now before flying?"},
    {5251, "You are executing Skyrend III standalone.\nYou must launch from a service provider\nto fly online "
           "multiplayer."},
    {5252, "Are you sure you want to exit Skyrend III?"},
    {5256, "Setup"},
    {5257, "Fly a Mission"},
    {5259, "Fly Online Multiplayer"},
    {5260, "Modem-to-Modem\nPlay"},
    {5261, "Instant Action"},
    {5262, "Playback\na\nFilm"},
    {5263, "Baa"},
    {5264, "Exit Skyrend III"},
    {5265, "Sound Setup"},
    {5268, "Aircraft Setup"},
    {5269, "Return to Main Airfield"},
    {5270, "Setup Aircraft Controls"},
    {5271, "Select Novice Realism"},
    {5272, "Select Veteran Realism"},
    {5273, "Select Ace Realism"},
    {5274, "Setup Cockpit View Preferences"},
    {5275, "Select True Airspeed"},
    {5276, "Select Indicated Airspeed"},
    {5277, "Return to Setup Hangar"},
    {5278, "User Preferences"},
    {5279, "Skyrend III has been disconnected from the host.\nYou must be connected to fly online multiplayer."},
    {5338, "Launch error.\nSetUserName failed."},
    {5339, "Launch error.\nSetUserPassword failed."},
    {5340, "Launch error.\nSetProductCode failed."},
    {5341, "Launch error.\nSetServerID failed."},
    {5342, "Launch error.\nSetUserEMailHandle failed."},
    {5343, "Launch error.\nMakeConnection failed."},
    {5344, "Launch error.\nLaunch file not found."},
    {5365, "Controls..."},
    {5366, "User Preferences..."},
    {5368, "Sound..."},
    {5369, "Setup..."},
    {5370, "Turn Tooltips Off"},
    {5371, "Show Guide"},
    {5372, "About Skyrend III"},
    {5373, "Exit Skyrend III"},
    {5374, "Help"},
    {5391, "Host detected error:  Invalid IP address."},
    {5396, "Leave Arena"},
    {5400, "Return to Main Airfield"},
    {5402, "Host detected error:  Invalid connect."},
    {5403, "WinSock error:  Writing."},
    {5404, "WinSock error:  Reading."},
    {5405, "WinSock error:"},
    {5406, "WinSock error: Failed connect."},
    {5409, "A Windows internal error has occured."},
    {5455, "This feature is available when executing Skyrend III stand-alone.\nAre you sure you want to do this "
           "while connected to the service?"},
    {5456, "You must be connected to the host to run online multiplayer.\nPlease exit and try again."},
    {5457, "Launch error.\nSetInternet failed."},
    {5685, "This feature is available only when Skyrend III is run stand-alone."},
    {5807, "Error loading multi-language strings"},
    {5465, "Error with key binding version."},
    {5466, "Error allocating keybinding data."},
    {5467, "Error loading keybinding."},
    {5468, "Error opening keybinding file."},
    {6114, "File not Found: Objects.lst"},
    {6115, "The file Objects.lst is corrupt. Please reinstall Skyrend III from the CD."},
    {6116, "Error loading Objects.lst"},
    {6124, "3.10"},
    {6128, "Skyrend III"},
    {6190, "New 3D Hardware was detected in your system.\nPress OK to select from the available 3D renderers."},
    {6191, "Your 3D hardware settings have changed since the last time you\nran Skyrend III. Press OK to verify "
           "your settings for the desired 3D renderer."},
    {6199, "The Skyrend III program has detected an instability related to sound.  Thus, all sounds has been "
           "turned off.  You can turn sound back on in the setup hangar by clicking the loudspeaker.  However, "
           "you may wish to leave incidental sound and network speech off, or employ fewer sounds in the game.  "
           "Read README.TXT in your SRIII directory for information on sound problems, and possible ways to cure "
           "them.\n"},
    {61222, "DirectDraw Create failed."},
    {61225, "DirectX 5.0 or later is not installed, or is not configured properly. Please reinstall DirectX 5.0 "
            "and try again."},
    {61226, "DirectX is not the correct version. You must have DirectX 5.0 or later installed to run Skyrend "
            "III."},
};

}  // namespace

// Registers this file's table first, then lets the offline and the online front end add their own
// texts through their registerStrings hooks. Only the table is guarded against a second
// registration. The hooks run again on each call, so a hook must bear being repeated; in return, a
// hook that was put in place after the first call is still picked up by a later one.
void RegisterShellStrings() {
    // The flag is a function static, so all calls share it. If two threads arrive together,
    // call_once makes the second wait until the table is registered, so neither goes on to the
    // hooks before that. Should the registration throw, the flag stays unset and the next call
    // tries again.
    static std::once_flag once;
    // The lambda needs no capture because kShellStrings has static storage. For the same reason
    // the table stays valid for the whole run, after this function has returned.
    std::call_once(once, [] { platform::RegisterDefaultStrings(kShellStrings); });
    // The hook is tested before it is called, since a front end may have none installed and
    // calling an empty one would fail. An absent hook simply adds nothing, and the shell's own
    // texts are already registered by then.
    if (const auto& texts = GetOfflineRoomParts().registerStrings) texts();
    // Tested separately from the offline hook, so either front end can be present without the
    // other. It comes last, after the shell's table and the offline texts.
    if (const auto& texts = GetOnlineRoomParts().registerStrings) texts();
}
