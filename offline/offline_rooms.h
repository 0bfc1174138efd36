// The offline rooms as the program installs them into the offline front end.
#pragma once

// Gives the offline document its rooms (operations, theater, reference, briefing), the
// debrief windows and closing screens, and the rooms' texts. The program calls it once
// before the application starts.
void InstallOfflineRooms();
