// The plain exports, each forwarding to its overloaded twin.
#include "sound/quelto.h"

namespace {
// The category the plain error entry passes; it has no effect.
constexpr int kPlainErrorCategory = 0;
}

extern "C" {
unsigned long QELT_C_init(unsigned long flags, unsigned long cacheBudget) { return QELT_init(flags, cacheBudget); }
int QELT_C_shutdown() { return QELT_shutdown(); }
void QELT_C_update() { QELT_update(); }
int QELT_C_pause() { return QELT_pause(); }
int QELT_C_resume() { return QELT_resume(); }
int QELT_C_panic() { return QELT_panic(); }
void* QELT_C_readQTB(char* path) { return QELT_readQTB(path); }
void QELT_C_freeQTB(void* dataFile) { QELT_freeQTB(dataFile); }
long QELT_C_play(char* name, void* dataFile) { return QELT_play(name, dataFile); }
int QELT_C_stopSnd(long code) { return QELT_stop(code); }
int QELT_C_stopName(char* name, void* dataFile) { return QELT_stop(name, dataFile); }
int QELT_C_statusSnd(long code) { return QELT_status(code); }
int QELT_C_statusName(char* name, void* dataFile) { return QELT_status(name, dataFile); }
void QELT_C_version(char* buffer) { QELT_version(buffer); }
int QELT_C_error(char* text) { return QELT_error(text, kPlainErrorCategory); }
void QELT_C_diagnostics() { QELT_diagnostics(); }
}
