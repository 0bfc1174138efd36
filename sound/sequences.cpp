// MIDI sequences. There is no MIDI output in this build of the library: the driver never
// opens, MIDI stays off and every sequence operation answers as the MIDI-off case does.
#include "sound/quelto.h"
#include "sound/queues.h"

namespace quelto {

int MID_init() {
    errorf("No MIDI devices!");
    return 0;
}

int MUS_stop() { return 1; }

int MID_shutdown() {
    MUS_stop();
    g_lib.musicVolume = 0;
    g_lib.midi = false;
    return 1;
}

int SEQ_status(Snd*) { return QELT_STATUS_FREE; }
int32_t SEQ_play(Snd*, int, int) { return 0; }
int SEQ_stop(Snd*) { return 1; }
int SEQ_resume(Snd*) { return 1; }
int SEQ_end(Snd*, int) { return 1; }
void SetMusicMasterVolume(int) {}

}  // namespace quelto
