// 3D card descriptions: section "Hardware" of the profile, one description per display
// driver under keys "Card%d_v%s" + field name, each with a check value over its record
// image so that a damaged or hand-edited description is not used.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/message_format.h"
#include "core/user.h"
#include "platform/base/string_table.h"

namespace {

const char kSection[] = "Hardware";

using Record = CUser::DriverRecord;

// The 14 ints of the record in image order: key suffix, field, value when the key is missing.
struct IntField {
    const char* suffix;
    int32_t Record::*field;
    int32_t missing;
};
constexpr IntField kIntFields[14] = {
    {"ColorKeyTex", &Record::colorKeyTextures, 0},
    {"TextureAlpha", &Record::textureAlpha, 0},
    {"ColorKeyBlt", &Record::colorKeyBlits, 0},
    {"VertexFog", &Record::vertexFog, 0},
    {"TableFog", &Record::tableFog, 0},
    {"HWOverlay", &Record::hardwareOverlay, 0},
    {"DrawPrim", &Record::drawPrimitive, 0},
    {"VRAMBlt", &Record::vramBlits, 0},
    {"3DEmulated", &Record::emulated3D, 0},
    {"Filtering", &Record::filtering, 0},
    {"ForceColorKey", &Record::forceColorKey, 0},
    {"RenderText", &Record::renderText, 60},
    {"AlphaModes", &Record::alphaModes, 0},
    {"VRAMTexturePages", &Record::vramTexturePages, 0},
};
static_assert(2 * Record::kTextSize + 4 * std::size(kIntFields) == Record::kImageSize);

// Key of a field of description index: "Card%d_v%s" with the program's version number
// text (string 6125), so that another version never reads these descriptions.
std::string CardKey(int index, const char* suffix) {
    RegisterCoreStrings();
    return "Card" + std::to_string(index) + "_v" + LoadString(6125) + suffix;
}

// The text of a record field: up to its terminator, never past the field.
std::string FieldText(const std::array<char, Record::kTextSize>& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return std::string(field.begin(), end);
}

// Copies at most 63 characters and zeroes the rest of the field.
void SetFieldText(std::array<char, Record::kTextSize>* field, const std::string& text) {
    field->fill('\0');
    std::memcpy(field->data(), text.data(), std::min(text.size(), Record::kTextSize - 1));
}

}  // namespace

std::array<uint8_t, CUser::DriverRecord::kImageSize> CUser::DriverRecord::Image() const {
    std::array<uint8_t, kImageSize> image{};
    std::memcpy(image.data(), name.data(), kTextSize);
    std::memcpy(image.data() + kTextSize, description.data(), kTextSize);
    size_t at = 2 * kTextSize;
    for (const IntField& f : kIntFields) {
        const uint32_t v = static_cast<uint32_t>(this->*f.field);
        for (int k = 0; k < 4; ++k) image[at++] = static_cast<uint8_t>(v >> (8 * k));
    }
    return image;
}

int32_t CUser::DriverRecord::CheckValue() const {
    const std::array<uint8_t, kImageSize> image = Image();
    uint32_t sum = 0;
    for (size_t i = 0; i < kImageSize; ++i) {
        const int32_t b = static_cast<int8_t>(image[i]);
        sum += static_cast<uint32_t>(b) * static_cast<uint32_t>(i) + 3u;
    }
    return static_cast<int32_t>(sum);
}

int32_t CUser::GetNumRenderers() const {
    return std::max<int32_t>(ProfileInt(kSection, "Number", 0), 0);
}

bool CUser::SetNumRenderers(int32_t count) { return WriteInt(kSection, "Number", count); }

void CUser::ReadRendererCard(int index, DriverRecord* record) const {
    if (record == nullptr) return;
    SetFieldText(&record->name, ProfileString(kSection, CardKey(index, "Name"), ""));
    SetFieldText(&record->description, ProfileString(kSection, CardKey(index, "Desc"), ""));
    for (const IntField& f : kIntFields) {
        record->*f.field = ProfileInt(kSection, CardKey(index, f.suffix), f.missing);
    }
    if (record->CheckValue() != ProfileInt(kSection, CardKey(index, "Check"), 0)) {
        *record = DriverRecord();
    }
    if (ProfileInt(kSection, "ForceFlip", 0) != 0) record->vramBlits = 0;
    if (ProfileInt(kSection, "ForceNoFlip", 0) != 0) record->vramBlits = 1;
}

bool CUser::WriteRendererCard(int index, const DriverRecord& record) {
    bool written = WriteExactString(kSection, CardKey(index, "Name"), FieldText(record.name));
    written = WriteExactString(kSection, CardKey(index, "Desc"), FieldText(record.description)) && written;
    for (const IntField& f : kIntFields) {
        written = WriteInt(kSection, CardKey(index, f.suffix), record.*f.field) && written;
    }
    return WriteInt(kSection, CardKey(index, "Check"), record.CheckValue()) && written;
}

std::string CUser::GetCurrentRenderer() const {
    return ProfileString(kSection, "CurrentRenderer", "Software Renderer");
}

bool CUser::SetCurrentRenderer(const std::string& name) { return WriteString(kSection, "CurrentRenderer", name); }

int32_t CUser::GetHW() const { return ProfileInt("Flight", "HW", 0); }

bool CUser::SetHW(int32_t flag) { return WriteInt("Flight", "HW", flag); }
