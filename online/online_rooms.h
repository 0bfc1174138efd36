// The online rooms as the program installs them into the online front end.
#pragma once

// Gives the front end the online rooms' texts. The program calls it once before the
// application starts.
void InstallOnlineRooms();
