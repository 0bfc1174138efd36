// Flight controls and calibration: section "FlightControls" of the profile.
//
// The calibration is stored as three packed texts in the host number coding: a
// one-character field is the value + 33; a two-digit field a number of size code 1; a
// five-digit field a number of size code 4 (the value as unsigned 32 bits).
#include <string>

#include "core/host_number.h"
#include "core/user.h"

namespace {

const char kControlsSection[] = "FlightControls";
const char kNone[] = "NONE";

// Lengths of the packed texts of a full set of fields.
constexpr size_t kStickSetupLength = 232;
constexpr size_t kThrottleSetupLength = 15;
constexpr size_t kRudderSetupLength = 25;

// Damping used when the profile holds none (or a negative one).
constexpr int32_t kDefaultNoiseFilter = 4;

class PackedWriter {
public:
    void Char(int32_t value) { text_ += static_cast<char>(value + kHostCodeBase); }
    void Two(uint32_t value) { Number(1, value); }
    void Five(int32_t value) { Number(4, static_cast<uint32_t>(value)); }
    const std::string& Text() const { return text_; }

private:
    void Number(int sizeCode, uint32_t value) {
        char digits[5];
        text_.append(digits, static_cast<size_t>(HostEncodeNumber(digits, sizeCode, value)));
    }
    std::string text_;
};

// Reads the fields in order. A field past the end of the text, or one holding a
// character the coding never writes (below 33; a digit above 84), reads as -1; the next
// field starts after it all the same. Characters after the last field are ignored.
class PackedReader {
public:
    explicit PackedReader(const std::string& text) : text_(text) {}

    int32_t Char() {
        if (pos_ >= text_.size()) return -1;
        const int byte = static_cast<unsigned char>(text_[pos_++]);
        return byte < kHostCodeBase ? -1 : byte - kHostCodeBase;
    }
    int32_t Two() { return Number(1); }
    int32_t Five() { return Number(4); }

private:
    int32_t Number(int sizeCode) {
        const size_t digits = static_cast<size_t>(HostNumberDigits(sizeCode));
        if (text_.size() - pos_ < digits) {
            pos_ = text_.size();
            return -1;
        }
        const char* field = text_.data() + pos_;
        pos_ += digits;
        for (size_t k = 0; k < digits; ++k) {
            const int byte = static_cast<unsigned char>(field[k]);
            if (byte < kHostCodeBase || byte > kHostCodeBase + 84) return -1;
        }
        return HostDecodeNumber(field, sizeCode);
    }

    const std::string& text_;
    size_t pos_ = 0;
};

// The library's answer for an ID, or 0 when that query is not installed.
template <typename Result>
Result Ask(Result (*query)(const char*), const std::string& id) {
    return query != nullptr ? query(id.c_str()) : Result{0};
}

}  // namespace

// --- Profile text ------------------------------------------------------------------------

bool CUser::WriteExactString(const std::string& section, const std::string& key, const std::string& value) {
    // The reader trims blanks and tabs, then drops one pair of matching enclosing quotes:
    // a value that either would change goes out in one more pair of double quotes.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    if (!value.empty() && (quoted || blank(value.front()) || blank(value.back()))) {
        return WriteString(section, key, "\"" + value + "\"");
    }
    return WriteString(section, key, value);
}

// --- Controller models -------------------------------------------------------------------

std::string CUser::GetStickName() const {
    const std::string id = ProfileString(kControlsSection, "Stick", kNone);
    return Ask(m_controllerLibrary.isSupportedJoystick, id) != 0 ? id : kNone;
}

std::string CUser::GetThrottleName() const {
    const std::string id = ProfileString(kControlsSection, "Throttle", kNone);
    return Ask(m_controllerLibrary.isSupportedThrottle, id) != 0 ? id : kNone;
}

std::string CUser::GetRudderName() const {
    const std::string id = ProfileString(kControlsSection, "Rudder", kNone);
    return Ask(m_controllerLibrary.isSupportedRudder, id) != 0 ? id : kNone;
}

bool CUser::SetStickName(const std::string& id) {
    const bool written = WriteString(kControlsSection, "Stick", id);
    UpdateControllerTypes();
    return written;
}

bool CUser::SetThrottleName(const std::string& id) {
    const bool written = WriteString(kControlsSection, "Throttle", id);
    UpdateControllerTypes();
    return written;
}

bool CUser::SetRudderName(const std::string& id) {
    const bool written = WriteString(kControlsSection, "Rudder", id);
    UpdateControllerTypes();
    return written;
}

void CUser::UpdateControllerTypes() {
    const ControllerLibrary& lib = m_controllerLibrary;
    StickCalibration& c = m_calibration;

    const std::string stick = GetStickName();
    c.stickType = Ask(lib.joystickTypeOfId, stick);
    c.viewSwitches[0].type = Ask(lib.viewSwitchTypeOfId, stick);
    c.viewSwitches[1].type = Ask(lib.viewSwitch2TypeOfId, stick);

    const std::string throttle = GetThrottleName();
    c.throttleBinding = Ask(lib.throttleBindingOfId, throttle);
    // Kind 1 is an analog throttle unless the stick's digital view switch (type 2) reads
    // through the throttle axis.
    switch (Ask(lib.analogThrottleOfId, throttle)) {
        case 0: c.throttleAnalog = 0; break;
        case 1: c.throttleAnalog = c.viewSwitches[0].type == 2 ? 0 : 1; break;
        case 2: c.throttleAnalog = 1; break;
        default: break;
    }

    c.rudderAnalog = Ask(lib.analogRudderOfId, GetRudderName());
}

// --- Set-up flag and damping -------------------------------------------------------------

int32_t CUser::GetControlsSetUp() const { return ProfileInt(kControlsSection, "Setup", 0); }

bool CUser::SetControlsSetUp() { return WriteInt(kControlsSection, "Setup", 1); }

bool CUser::SetNoiseFilter(int32_t value) {
    m_noiseFilter = value;
    return WriteInt(kControlsSection, "NoiseFilter", value);
}

void CUser::LoadNoiseFilter() {
    m_noiseFilter = ProfileInt(kControlsSection, "NoiseFilter", -1);
    if (m_noiseFilter < 0) SetNoiseFilter(kDefaultNoiseFilter);
}

// --- Packed calibration texts ------------------------------------------------------------

void CUser::LoadControllerSetups() {
    StickCalibration& c = m_calibration;

    const std::string stick = ProfileString(kControlsSection, "StickSetup", "");
    if (!stick.empty()) {
        PackedReader in(stick);
        c.stickType = static_cast<int16_t>(in.Char());
        for (int32_t* v : {&c.stickCenterX, &c.stickCenterY, &c.stickLeft, &c.stickTop, &c.stickRight,
                           &c.stickBottom, &c.stickDeadbandX, &c.stickDeadbandY}) {
            *v = in.Five();
        }
        for (size_t i = 0; i < c.rollScaling.size(); ++i) {
            c.rollScaling[i] = static_cast<uint8_t>(in.Two());
            c.pitchScaling[i] = static_cast<uint8_t>(in.Two());
        }
        for (ViewSwitchCalibration& sw : c.viewSwitches) {
            sw.type = static_cast<int16_t>(in.Char());
            for (int32_t& position : sw.positions) position = in.Five();
            sw.digital = in.Five();
        }
        for (int32_t& button : c.buttons) button = in.Five();
        c.throttleBinding = in.Five();
    }

    const std::string throttle = ProfileString(kControlsSection, "ThrottleSetup", "");
    if (!throttle.empty()) {
        PackedReader in(throttle);
        c.throttleAnalog = in.Five();
        c.throttleFull = in.Five();
        c.throttleIdle = in.Five();
    }

    const std::string rudder = ProfileString(kControlsSection, "RudderSetup", "");
    if (!rudder.empty()) {
        PackedReader in(rudder);
        c.rudderAnalog = in.Five();
        c.rudderCenter = in.Five();
        c.rudderLeft = in.Five();
        c.rudderRight = in.Five();
        c.rudderDeadband = in.Five();
    }
}

bool CUser::SaveControlCalibration() {
    const StickCalibration& c = m_calibration;

    PackedWriter stick;
    stick.Char(c.stickType);
    for (int32_t v : {c.stickCenterX, c.stickCenterY, c.stickLeft, c.stickTop, c.stickRight, c.stickBottom,
                      c.stickDeadbandX, c.stickDeadbandY}) {
        stick.Five(v);
    }
    for (size_t i = 0; i < c.rollScaling.size(); ++i) {
        stick.Two(c.rollScaling[i]);
        stick.Two(c.pitchScaling[i]);
    }
    for (const ViewSwitchCalibration& sw : c.viewSwitches) {
        stick.Char(sw.type);
        for (int32_t position : sw.positions) stick.Five(position);
        stick.Five(sw.digital);
    }
    for (int32_t button : c.buttons) stick.Five(button);
    stick.Five(c.throttleBinding);

    PackedWriter throttle;
    for (int32_t v : {c.throttleAnalog, c.throttleFull, c.throttleIdle}) throttle.Five(v);

    PackedWriter rudder;
    for (int32_t v : {c.rudderAnalog, c.rudderCenter, c.rudderLeft, c.rudderRight, c.rudderDeadband}) {
        rudder.Five(v);
    }

    static_assert(1 + 8 * 5 + 22 * 2 + 2 * (1 + 10 * 5) + 8 * 5 + 5 == kStickSetupLength);
    static_assert(3 * 5 == kThrottleSetupLength && 5 * 5 == kRudderSetupLength);
    bool written = WriteExactString(kControlsSection, "StickSetup", stick.Text());
    written = WriteExactString(kControlsSection, "ThrottleSetup", throttle.Text()) && written;
    written = WriteExactString(kControlsSection, "RudderSetup", rudder.Text()) && written;
    return written;
}
