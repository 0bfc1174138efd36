/*
 * Limits a value to what its size code's digits can hold.
 */
#include "core/host_number.h"

uint32_t HostClampNumber(int sizeCode, uint32_t value) {
    if (sizeCode >= 1 && sizeCode <= 3 && value > kHostNumberMax[sizeCode]) {
        return kHostNumberMax[sizeCode];
    }
    return value;
}
