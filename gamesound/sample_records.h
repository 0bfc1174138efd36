// The sound manager's records: a sample of a loaded sound data file with the parameters it is
// played with (CSample), a sample copied into an instance slot with the handle of its current
// playback (CInstance), a loaded sound data file (CSoundFile), and the list of samples to take
// from one sound data file (CSoundSeries).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSample {
public:
    virtual ~CSample() = default;
    // Stores the file and name and reads the sample's data size from the library (0 when the
    // file has no data for the name, which ends with 0). Each of volume (0..127), pitch
    // (0..44100) and pan (0..127) is taken from its argument when in range, else from the file.
    int Create(const std::string& name, void* file, int volume, int pitch, int pan);
    // size x 60 / pitch in ticks of 1/60 s; 0 for a sample whose rate is 0.
    int32_t GetDuration() const;
    std::string GetName() const { return name_; }
    void SetPitch(int32_t pitch) { pitch_ = pitch; }
    void SetVolume(int32_t volume) { volume_ = volume; }
    void SetPan(int32_t pan) { pan_ = pan; }
    void* GetFile() const { return file_; }
    int32_t GetPitch() const { return pitch_; }
    int32_t GetVolume() const { return volume_; }
    int32_t GetPan() const { return pan_; }
    uint32_t GetSize() const { return size_; }

protected:
    void* file_ = nullptr;
    std::string name_;
    int32_t pitch_ = 0;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    uint32_t size_ = 0;
};

class CInstance : public CSample {
public:
    // Takes file, name, pitch, volume, pan and size; the play handle stays.
    void CopyFrom(const CSample& sample);
    int32_t playHandle = 0;
};

struct CSoundFile {
    std::string path;
    void* handle = nullptr;
};

class CSoundSeries {
public:
    CSoundSeries() { Reset("", 0); }
    void Reset(const std::string& fileName, int32_t fileSlot);
    // Stores the name, index and the volume's low 8 bits at the next position.
    void Add(const std::string& name, int32_t index, int32_t volume);
    const std::string& GetFileName() const { return fileName_; }
    int32_t GetFileSlot() const { return fileSlot_; }
    int32_t GetCount() const { return count_; }
    std::string GetSampleName(int n) const;
    int32_t GetSampleIndex(int n) const;
    int32_t GetSampleVolume(int n) const;  // 0..255

private:
    std::string fileName_;
    int32_t fileSlot_ = 0;
    int32_t count_ = 0;
    std::vector<std::string> names_;
    std::vector<int32_t> indices_;
    std::vector<uint8_t> volumes_;
};
