/*
 * Finds the devices a run can draw with and carries their records from one run to the next.
 * LoadKnownRecords fills known_ from the settings, EnumerateDrivers weighs the source's devices
 * against it position by position and builds records_, and the lookups and SaveDriverRecords work
 * on records_. Loading therefore has to come before enumerating, and enumerating before choosing
 * or saving. MachineDisplaySource adds the OpenGL device to the software one and passes on what
 * its single probe found.
 */
#include "screen/display_driver.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/gl_device.h"

CDisplayDriver g_DisplayDriver;

namespace {

std::string RecordText(const std::array<char, DriverRecord::kTextSize>& text) {
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

}  // namespace

// Both arrays are zeroed first and the copy stops one byte short, so each text ends in a zero and
// nothing of a longer earlier text remains.
void SetDriverRecordText(DriverRecord* record, const std::string& name, const std::string& description) {
    record->name.fill(0);
    record->description.fill(0);
    std::memcpy(record->name.data(), name.data(), std::min(name.size(), record->name.size() - 1));
    std::memcpy(record->description.data(), description.data(),
                std::min(description.size(), record->description.size() - 1));
}

std::vector<DisplayDeviceSource::Device> SoftwareDisplaySource::Devices() {
    return {{kSoftwareRendererName, "8-bit software renderer"}};
}

bool SoftwareDisplaySource::Probe(const Device& device, DriverRecord* record) {
    // Drawn in system memory by the program itself: no device abilities to rate.
    *record = DriverRecord{};
    SetDriverRecordText(record, device.name, device.description);
    return true;
}

bool MachineDisplaySource::ProbeMachineOpenGl(std::string* renderer) {
    // The hardware renderer draws in the 640 x 480 mode.
    return gfx::ProbeOpenGl(640, 480, renderer);
}

std::vector<DisplayDeviceSource::Device> MachineDisplaySource::Devices() {
    std::vector<Device> devices = SoftwareDisplaySource::Devices();
    // A null probe_ counts as a device that did not open. The renderer's text becomes the device's
    // description, so when it changes, EnumerateDrivers probes again instead of taking the kept
    // record.
    if (!asked_) {
        asked_ = true;
        opened_ = probe_ && probe_(&renderer_);
        note_ = opened_ ? std::string() : kNoOpenGlNote;
    }
    if (opened_) devices.push_back({kOpenGlRendererName, renderer_});
    return devices;
}

bool MachineDisplaySource::Probe(const Device& device, DriverRecord* record) {
    if (device.name != kOpenGlRendererName) return SoftwareDisplaySource::Probe(device, record);
    // opened_ is set in Devices, so the OpenGL device is refused until Devices has run.
    if (!opened_) return false;
    // What the OpenGL device does (gl_device.h): screen-space primitives, colour-keyed and
    // translucent textures, per-vertex fog, filtering; textures kept by the driver.
    *record = DriverRecord{};
    SetDriverRecordText(record, device.name, device.description);
    record->drawPrimitive = 1;
    record->colorKeyTextures = 1;
    record->textureAlpha = 1;
    record->vertexFog = 1;
    record->filtering = 1;
    record->emulated3D = 1;  // textures in the driver's memory: the texture manager keeps no pool
    return true;
}

bool CDisplayDriver::AddDriverRecord(const DriverRecord& record) {
    if (known_.size() >= kMaxRecords) return false;
    known_.push_back(record);
    return true;
}

void CDisplayDriver::EnumerateDrivers(DisplayDeviceSource& source) {
    records_.clear();
    const std::vector<DisplayDeviceSource::Device> devices = source.Devices();
    // Must follow Devices, where MachineDisplaySource fills its note.
    note_ = source.Note();
    for (const DisplayDeviceSource::Device& d : devices) {
        if (records_.size() >= kMaxRecords) break;
        // The position counts accepted records, not devices. With A and B kept and A, X, B
        // offered, a failing X leaves it at 1, and B is still matched with the kept B.
        const size_t at = records_.size();
        if (at < known_.size()) {
            // The device's text is cut to the stored length first; a longer one could otherwise
            // never match its own record.
            if (RecordText(known_[at].description) == d.description.substr(0, DriverRecord::kTextSize - 1)) {
                records_.push_back(known_[at]);
                continue;
            }
            // The first change found is the one reported; a later new device does not replace it.
            if (change_ == kNothingNew) change_ = kRecordChanged;
        }
        DriverRecord r;
        SetDriverRecordText(&r, d.name, d.description);
        if (!source.Probe(d, &r)) continue;  // the position goes to the next device
        // Probe may have cleared the record or written other texts; the stored description has to
        // be the one the next run compares.
        SetDriverRecordText(&r, d.name, d.description);
        records_.push_back(r);
        if (change_ == kNothingNew) change_ = kNewDevice;
    }
    known_.clear();
}

const DriverRecord* CDisplayDriver::GetDriverRecord(int n) const {
    return n >= 0 && n < DriverCount() ? &records_[static_cast<size_t>(n)] : nullptr;
}

int CDisplayDriver::TakeChangeState() {
    const int c = change_;
    change_ = kNothingNew;
    return c;
}

const DriverRecord* CDisplayDriver::ChooseRecord(const std::string& renderer) const {
    if (records_.empty()) return nullptr;
    for (size_t i = records_.size(); i-- > 0;)
        if (RecordText(records_[i].name) == renderer) return &records_[i];
    return &records_[0];
}

void CDisplayDriver::LoadKnownRecords(const CUser& user) {
    known_.clear();
    const int n = std::min(user.GetNumRenderers(), static_cast<int32_t>(kMaxRecords));
    for (int i = 0; i < n; ++i) {
        DriverRecord r;
        user.ReadRendererCard(i, &r);
        AddDriverRecord(r);
    }
}

bool CDisplayDriver::SaveDriverRecords(CUser& user) const {
    bool ok = user.SetNumRenderers(DriverCount());
    // The write stands before ok, so one failed card does not keep the later ones from being
    // written.
    for (int i = 0; i < DriverCount(); ++i) ok = user.WriteRendererCard(i, records_[static_cast<size_t>(i)]) && ok;
    return ok;
}
