#include "screen/display_driver.h"

#include <algorithm>
#include <cstring>

CDisplayDriver g_DisplayDriver;

namespace {

std::string RecordText(const std::array<char, DriverRecord::kTextSize>& text) {
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

}  // namespace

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

void CDisplayDriver::Reset() {
    known_.clear();
    records_.clear();
    change_ = kNothingNew;
}

bool CDisplayDriver::AddDriverRecord(const DriverRecord& record) {
    if (known_.size() >= kMaxRecords) return false;
    known_.push_back(record);
    return true;
}

void CDisplayDriver::EnumerateDrivers(DisplayDeviceSource& source) {
    records_.clear();
    for (const DisplayDeviceSource::Device& d : source.Devices()) {
        if (records_.size() >= kMaxRecords) break;
        const size_t at = records_.size();
        if (at < known_.size()) {
            if (RecordText(known_[at].description) == d.description.substr(0, DriverRecord::kTextSize - 1)) {
                records_.push_back(known_[at]);
                continue;
            }
            if (change_ == kNothingNew) change_ = kRecordChanged;
        }
        DriverRecord r;
        SetDriverRecordText(&r, d.name, d.description);
        if (!source.Probe(d, &r)) continue;  // the position goes to the next device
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
    for (int i = 0; i < DriverCount(); ++i) ok = user.WriteRendererCard(i, records_[static_cast<size_t>(i)]) && ok;
    return ok;
}
