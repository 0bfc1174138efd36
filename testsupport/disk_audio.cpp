/*
 * Reads back recorded samples and measures their level; taking the file size before a sound gives
 * the offset from which to read only that sound.
 */
#include "testsupport/disk_audio.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace testsupport {

std::vector<int16_t> ReadDiskAudioSamples(const std::string& path, std::uintmax_t from) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<int16_t> s;
    int16_t v = 0;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) s.push_back(v);
    return s;
}

double SampleLevelDb(const std::vector<int16_t>& samples) {
    // Keeps the division below from a zero count.
    if (samples.empty()) return -200;
    double sum = 0;
    for (int16_t v : samples) sum += static_cast<double>(v) * v;
    const double rms = std::sqrt(sum / static_cast<double>(samples.size()));
    // Half of full scale, an rms of 16384, gives about -6 dB.
    return rms <= 0 ? -200 : 20 * std::log10(rms / 32768.0);
}

std::uintmax_t DiskAudioFileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t n = std::filesystem::file_size(path, ec);
    return ec ? 0 : n;
}

}  // namespace testsupport
