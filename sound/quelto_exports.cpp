// The plain exports, each forwarding to its overloaded twin.
#include "sound/quelto.h"

namespace {
// The category the plain error entry passes; it has no effect.
constexpr int kPlainErrorCategory = 0;
}

extern "C" {
// Gives callers that need C linkage one symbol for each overload of the library's C++ interface. C
// linkage allows a single function per name, so an overloaded name with two forms becomes two
// functions here, and the argument types of the call inside choose the twin. Each body passes its
// arguments on in order and hands back the result unchanged; no check, lock or state is added.
unsigned long QELT_C_init(unsigned long flags, unsigned long cacheBudget) { return QELT_init(flags, cacheBudget); }
int QELT_C_shutdown() { return QELT_shutdown(); }
void QELT_C_update() { QELT_update(); }
int QELT_C_pause() { return QELT_pause(); }
int QELT_C_resume() { return QELT_resume(); }
int QELT_C_panic() { return QELT_panic(); }
void* QELT_C_readQTB(char* path) { return QELT_readQTB(path); }
void QELT_C_freeQTB(void* dataFile) { QELT_freeQTB(dataFile); }
long QELT_C_play(char* name, void* dataFile) { return QELT_play(name, dataFile); }
// A long argument selects the overload that takes a handle code; the pointer pair in the next
// function selects the one that takes a name.
int QELT_C_stopSnd(long code) { return QELT_stop(code); }
int QELT_C_stopName(char* name, void* dataFile) { return QELT_stop(name, dataFile); }
int QELT_C_statusSnd(long code) { return QELT_status(code); }
int QELT_C_statusName(char* name, void* dataFile) { return QELT_status(name, dataFile); }
void QELT_C_version(char* buffer) { QELT_version(buffer); }
// The C signature has no category, so the constant fills the second argument.
int QELT_C_error(char* text) { return QELT_error(text, kPlainErrorCategory); }
void QELT_C_diagnostics() { QELT_diagnostics(); }
int QELT_C_setParamSnd(unsigned char n, unsigned long v, long code) { return QELT_setParam(n, v, code); }
// Four arguments reach the name overload; three reach the code overload above.
int QELT_C_setParamName(unsigned char n, unsigned long v, char* name, void* file) { return QELT_setParam(n, v, name, file); }
int QELT_C_shiftParamSnd(unsigned char n, long d, long code) { return QELT_shiftParam(n, d, code); }
int QELT_C_shiftParamName(unsigned char n, long d, char* name, void* file) { return QELT_shiftParam(n, d, name, file); }
unsigned long QELT_C_getParamSnd(unsigned char n, long code) { return QELT_getParam(n, code); }
unsigned long QELT_C_getParamName(unsigned char n, char* name, void* file) { return QELT_getParam(n, name, file); }
long QELT_C_createQ() { return QELT_createQ(); }
int QELT_C_addToQ(long queue, char* name, void* file) { return QELT_addToQ(queue, name, file); }
int QELT_C_playQ(long queue) { return QELT_playQ(queue); }
int QELT_C_stopQ(long queue) { return QELT_stopQ(queue); }
int ZMTR_C_init() { return ZMTR_init(); }
int ZMTR_C_shutdown() { return ZMTR_shutdown(); }
long ZMTR_C_readDO(char* path) { return ZMTR_readDO(path); }
void ZMTR_C_checkState(long driver, int state) { ZMTR_checkState(driver, state); }
int ZMTR_C_panic() { return ZMTR_panic(); }
}
