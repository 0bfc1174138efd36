// The game's sound reaches the program through GameSoundLinks: the film recorder, the flight's
// message lines, the head-to-head peer and the main frame's voice queue.
#pragma once

#include <cstdint>

// Installs the program's links (called once at start-up).
void InstallGameSoundLinks();
// The capture notice given to the sound library as its voice window: each filled capture
// buffer is posted to the main frame, whose handler passes it to SRS_VoiceData.
intptr_t ProgramCaptureNotice();
