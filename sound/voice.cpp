// Network voice. There is no speech codec in this build of the library: speech never starts,
// and every voice export refuses as it does with speech off.
#include "sound/quelto.h"
#include "sound/library.h"
#include "sound/queues.h"

namespace quelto {

int QELT_SPCH_Startup() {
    errorf("\tFAILED RTLink for Speech module");
    return 3;
}

int SPCH_shutdown() { return 1; }

void SPCH_update() { g_lib.voiceWorkPending = false; }

}  // namespace quelto

using namespace quelto;

namespace {

bool VoiceUsable(const char* initText, const char* speechText) {
    if (!g_lib.initialised) {
        errorf("%s", initText);
        return false;
    }
    if (!g_lib.speech) {
        errorf("%s", speechText);
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

SpeechPacket* QELT_SpeechInStart(void*, unsigned short, unsigned char) {
    LibraryLock lock;
    VoiceUsable("SpeechInStart: Call init first!", "SpeechInStart: Speech disabled.");
    return nullptr;
}

SpeechPacket* QELT_SpeechInData(intptr_t, void*, unsigned char) {
    LibraryLock lock;
    VoiceUsable("SpeechInData: Call init first!", "SpeechInData: Speech disabled.");
    return nullptr;
}

int QELT_SpeechInStop(void*, unsigned short) {
    LibraryLock lock;
    VoiceUsable("SpeechInStop: Call init first!", "SpeechInStop: Speech disabled.");
    return 0;
}

int QELT_SpeechInCleanupPacket(SpeechPacket* packet) {
    LibraryLock lock;
    if (!VoiceUsable("SpeechInCleanupPacket: Call init first!", "SpeechInCleanupPacket: Speech disabled.")) {
        return 0;
    }
    if (packet == nullptr) {
        errorf("SpeechInCleanupPacket: NULL packet.");
    }
    return 0;
}

long QELT_SpeechOutData(SpeechPacket*) {
    LibraryLock lock;
    VoiceUsable("SpeechOutData: Call init first!", "SpeechOutData: Speech disabled.");
    return 0;
}

int QELT_SpeechOutStop(long) {
    LibraryLock lock;
    VoiceUsable("SpeechOutStop: Call init first!", "SpeechOutStop: Speech disabled.");
    return 0;
}

}  // extern "C"
