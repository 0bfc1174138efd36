// The English texts of the operations room, the theater room, the mission and campaign
// selection windows, the orders window and the name entry dialog.
#pragma once

// Registers them with the string table (once; RegisterShellStrings does it too).
void RegisterOfflineRoomStrings();

// Text of our own: a campaign names a mission file that would lie outside its folder.
inline constexpr int kUnsafeMissionNameText = 6240;
