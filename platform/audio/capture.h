// Wave-in capture: the default SDL capture device, opened in one format. The device calls
// back on its own thread with each block it captured; it opens paused.
#pragma once

#include <cstdint>

namespace audio {

// Called on the capture thread with each block of captured bytes.
using CaptureCallback = void (*)(void* user, uint8_t* data, int bytes);

// The format a capture device is opened in.
struct CaptureFormat {
    int rate = 22050;
    int bits = 16;             // 16: signed, in the machine's byte order; 8: unsigned
    int channels = 1;
    uint16_t frames = 512;     // frames in one block
};

// An open capture device; 0 is none.
using CaptureDevice = uint32_t;

// Starts SDL's audio subsystem when it is not running, then opens the default capture
// device in exactly this format, paused. 0 when either fails; a subsystem started here for a
// device that did not open is stopped again, so that the output can still choose its driver
// (and fall back to the dummy driver) afterwards.
CaptureDevice OpenCaptureDevice(const CaptureFormat& format, CaptureCallback callback, void* user);
// Pausing stops the callbacks; resuming starts them (again).
void PauseCaptureDevice(CaptureDevice device);
void ResumeCaptureDevice(CaptureDevice device);
// Closes the device; no callback runs once this returns.
void CloseCaptureDevice(CaptureDevice device);

}  // namespace audio
