// What SDL's disk audio driver wrote: the sound a window test's program played, as raw 16-bit
// samples in a file, and their level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The raw 16-bit samples of the driver's file from byte `from` on.
std::vector<int16_t> ReadDiskAudioSamples(const std::string& path, std::uintmax_t from);
// The level in dB below full scale of a stretch of samples (RMS); -200 for silence or none.
double SampleLevelDb(const std::vector<int16_t>& samples);
// The file's size in bytes, 0 while it does not exist.
std::uintmax_t DiskAudioFileSize(const std::string& path);

}  // namespace testsupport
