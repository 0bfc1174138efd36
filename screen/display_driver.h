// The display driver: the records of the display devices this machine has (the software
// renderer always; further devices where the machine's enumeration finds them and their
// probe passes), kept in the user settings between runs, and the choice of the device a
// flight draws with.
//
// Enumeration merges with the records the settings kept: a kept record at the same position
// with the same description is taken as it is, without a probe; a different one (change
// state 1) or a new device (change state 2) is probed, and only a device whose probe passes
// enters the list. At most 4 records.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/user.h"

using DriverRecord = CUser::DriverRecord;

// What the machine offers: its display devices in order, and the probe of one of them
// (false when the device cannot be used; the record's abilities filled otherwise).
class DisplayDeviceSource {
public:
    virtual ~DisplayDeviceSource() = default;
    struct Device {
        std::string name, description;
    };
    virtual std::vector<Device> Devices() = 0;
    virtual bool Probe(const Device& device, DriverRecord* record) = 0;
    // Empty, or why the source offers fewer devices than the machine could have.
    virtual std::string Note() const { return std::string(); }
};

// The program's source: the 8-bit software renderer, which every machine has.
class SoftwareDisplaySource : public DisplayDeviceSource {
public:
    std::vector<Device> Devices() override;
    bool Probe(const Device& device, DriverRecord* record) override;
};
constexpr const char* kSoftwareRendererName = "Software Renderer";

// The machine's devices: the software renderer, and the OpenGL device where an OpenGL context
// of the display mode's size opens (the probe is asked once, at the first Devices).
class MachineDisplaySource : public SoftwareDisplaySource {
public:
    // True and the renderer's text when an OpenGL device opens.
    using OpenGlProbe = bool (*)(std::string* renderer);
    static bool ProbeMachineOpenGl(std::string* renderer);
    explicit MachineDisplaySource(OpenGlProbe probe = &ProbeMachineOpenGl) : probe_(probe) {}
    std::vector<Device> Devices() override;
    bool Probe(const Device& device, DriverRecord* record) override;
    // Empty, or why only the software renderer is offered.
    std::string Note() const override { return note_; }

private:
    OpenGlProbe probe_;
    bool asked_ = false, opened_ = false;
    std::string renderer_, note_;
};
constexpr const char* kOpenGlRendererName = "OpenGL";
constexpr const char* kNoOpenGlNote = "No OpenGL device opened: only the software renderer is offered.";

class CDisplayDriver {
public:
    static constexpr int kMaxRecords = 4;
    enum Change { kNothingNew = 0, kRecordChanged = 1, kNewDevice = 2 };

    // Adds a kept record; false when 4 are held.
    bool AddDriverRecord(const DriverRecord& record);
    // Enumerates the source's devices against the kept records (see above); the kept records
    // are forgotten afterwards.
    void EnumerateDrivers(DisplayDeviceSource& source);
    int DriverCount() const { return static_cast<int>(records_.size()); }
    // The source's note of the last enumeration (empty, or why only the software renderer
    // is offered).
    const std::string& Note() const { return note_; }
    // A note of the program's own (a chosen device that did not open after all).
    void SetNote(const std::string& note) { note_ = note; }
    const DriverRecord* GetDriverRecord(int n) const;
    // Reads and resets the change state.
    int TakeChangeState();
    // The record named like the renderer, searching from the last; the first when none is.
    const DriverRecord* ChooseRecord(const std::string& renderer) const;

    // The records kept in the user settings ("Number" and the cards) become the kept records;
    // the list of this run is written back.
    void LoadKnownRecords(const CUser& user);
    bool SaveDriverRecords(CUser& user) const;

private:
    std::vector<DriverRecord> known_;
    std::vector<DriverRecord> records_;
    int change_ = kNothingNew;
    std::string note_;
};

extern CDisplayDriver g_DisplayDriver;

// Fills a record's two texts (cut to 63 characters).
void SetDriverRecordText(DriverRecord* record, const std::string& name, const std::string& description);
