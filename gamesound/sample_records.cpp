/*
 * Holds the values a sound is played with and the lists that say which samples to take from a data
 * file. CSample::Create must run first: it fills the record from the library, with the caller's
 * values taking precedence. CInstance::CopyFrom then takes a private copy, so later changes to the
 * sample do not reach the instance. CSoundSeries is filled by Add after a Reset and read back by
 * position.
 */
#include "gamesound/sample_records.h"

#include "sound/quelto.h"

namespace {

constexpr unsigned char kParamVolume = 0;
constexpr unsigned char kParamPan = 1;
constexpr unsigned char kParamPitch = 4;
constexpr unsigned char kParamSize = 6;

// The buffer starts zeroed and takes at most four characters, so the name handed to the library
// stays terminated; a longer name is cut to its first four.
int32_t RecordsParam(unsigned char number, const std::string& name, void* file) {
    char n[5] = {};
    name.copy(n, 4);
    return static_cast<int32_t>(QELT_getParam(number, n, file));
}

}  // namespace

int CSample::Create(const std::string& name, void* file, int volume, int pitch, int pan) {
    file_ = file;
    name_ = name;
    size_ = static_cast<uint32_t>(RecordsParam(kParamSize, name, file));
    // Returning here leaves volume, pitch and pan as they were, though file and name are already
    // replaced.
    if (size_ == 0) return 0;
    volume_ = (volume >= 0 && volume <= 127) ? volume : RecordsParam(kParamVolume, name, file);
    pitch_ = (pitch >= 0 && pitch <= 44100) ? pitch : RecordsParam(kParamPitch, name, file);
    pan_ = (pan >= 0 && pan <= 127) ? pan : RecordsParam(kParamPan, name, file);
    return 1;
}

int32_t CSample::GetDuration() const {
    // A rate of 0 would divide by zero: such a sample has no length to wait for.
    if (pitch_ <= 0) return 0;
    // Multiplied in 64 bits because 80,000,000 bytes x 60 does not fit in 32. For example, size
    // 44100 at pitch 22050 gives 120 ticks.
    return static_cast<int32_t>(static_cast<int64_t>(size_) * 60 / pitch_);
}

void CInstance::CopyFrom(const CSample& sample) {
    file_ = sample.GetFile();
    name_ = sample.GetName();
    pitch_ = sample.GetPitch();
    volume_ = sample.GetVolume();
    pan_ = sample.GetPan();
    size_ = sample.GetSize();
}

void CSoundSeries::Reset(const std::string& fileName, int32_t fileSlot) {
    fileName_ = fileName;
    fileSlot_ = fileSlot;
    count_ = 0;
    names_.assign(5, std::string());
    indices_.assign(5, 0);
    // Old volumes may stay behind here; count_ is 0, so the getters cannot reach them before Add
    // overwrites them.
    if (volumes_.size() < 5) volumes_.resize(5);
}

void CSoundSeries::Add(const std::string& name, int32_t index, int32_t volume) {
    // The next free position equals the count. The first five Adds after a Reset use the slots
    // made there, and the sixth grows the lists by one.
    const auto n = static_cast<size_t>(count_);
    if (names_.size() <= n) {
        names_.resize(n + 1);
        indices_.resize(n + 1);
    }
    if (volumes_.size() <= n) volumes_.resize(n + 1);
    names_[n] = name;
    indices_[n] = index;
    volumes_[n] = static_cast<uint8_t>(volume & 0xFF);
    ++count_;
}

std::string CSoundSeries::GetSampleName(int n) const {
    return (n >= 0 && n < count_) ? names_[static_cast<size_t>(n)] : std::string();
}
int32_t CSoundSeries::GetSampleIndex(int n) const {
    return (n >= 0 && n < count_) ? indices_[static_cast<size_t>(n)] : -1;
}
int32_t CSoundSeries::GetSampleVolume(int n) const {
    return (n >= 0 && n < count_) ? volumes_[static_cast<size_t>(n)] : 0;
}
