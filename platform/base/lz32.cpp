// To be written: the expansion over libmspack.
#include "platform/base/lz32.h"
