/*
 * Picks the dash of a vehicle, reads its file into g_Dash and paints its picture onto the dash
 * surface. LoadDash maps type and station to a family, and ReadDashFile then parses the stream in
 * order: header, gauge records, and resources matched to gauges by their tags. The gauge mask
 * shrinks as resources fail to load, and the work buffers are sized last from the records.
 * DrawDashImage needs the ready flag that a successful picture read sets, and afterwards it resets
 * what the gauges remember having drawn.
 */
#include "screen/dash_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/archive_stream.h"
#include "core/file_keys.h"
#include "core/system.h"
#include "core/typed_file_header.h"
#include "platform/base/files.h"
#include "render/pixels8.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_gauges.h"
#include "screen/full_dash.h"
#include "screen/dd_view.h"
#include "screen/message_lines.h"
#include "screen/screen_layout.h"

DashState g_Dash;

namespace {

// An unset support directory gives null, because otherwise the bare name would be looked up in the
// current directory.
std::FILE* DefaultDashOpener(const std::string& name) {
    std::string dir = g_System.GetDir(kDirSupport);
    if (dir.empty()) return nullptr;
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return std::fopen(platform::ToHostPath(dir + name).c_str(), "rb");
}
DashFileOpener g_dashOpener = DefaultDashOpener;

// The cast through an unsigned type keeps the sign: bytes FF FF give -1, bytes 2C 01 give 300.
int16_t DashLe16(const uint8_t* b) { return int16_t(uint16_t(b[0] | b[1] << 8)); }
int32_t DashLe32(const uint8_t* b) {
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// The bytes of the type-specific part of a gauge record in the file.
int DashPartSize(int32_t type) { return type >= 0 && type <= 9 ? 14 : 0; }

bool ReadGaugeRecord(ArchiveStream* s, DashGaugeRecord* r, int* code) {
    uint8_t b[30] = {};
    if ((*code = ReadArchiveExactly(s, b, 16)) != AS_BUFFER_FULL) return false;
    *r = DashGaugeRecord{};
    r->x = DashLe16(b);
    r->y = DashLe16(b + 2);
    // Sides are forced into 0..1024 here, so the buffer sizes computed from them stay bounded: -5
    // becomes 0 and 2000 becomes 1024.
    r->width = std::clamp<int16_t>(DashLe16(b + 4), 0, kMaxGaugeSide);
    r->height = std::clamp<int16_t>(DashLe16(b + 6), 0, kMaxGaugeSide);
    r->type = DashLe32(b + 8);
    r->param1 = DashLe16(b + 12);
    r->param2 = DashLe16(b + 14);
    const int part = DashPartSize(r->type);
    if (part && (*code = ReadArchiveExactly(s, b + 16, part)) != AS_BUFFER_FULL) return false;
    if (part) {
        // The six words cover bytes 16 to 27. In picture types words 0 and 1 are the two halves of
        // the tag, and in type 9 word 5 overlaps the low half of `extra`.
        for (int i = 0; i < 6; ++i) r->word[size_t(i)] = DashLe16(b + 16 + 2 * i);
        if (r->type == 9) r->extra = DashLe32(b + 26);  // after the tag and three words
        // Only the picture types carry a picture tag; every other gauge has tag 0, so no
        // resource is ever taken for it.
        if (r->type == 2 || r->type == 4 || r->type == 5 || r->type == 9) r->tag = uint32_t(DashLe32(b + 16));
    }
    return true;
}

// Reads a count, that many 18-byte records and then the picture block. The records move into
// g_Dash only once the picture is in, so a failure part way leaves the stored ones alone.
bool ReadDashImage(ArchiveStream* s, DashGaugeRecord* r, int* code) {
    int32_t count = 0;
    if (!ReadArchiveLe32(s, &count, code)) return false;
    // Only the low 16 bits count, which also rules out a negative size: 0x00010005 gives 5
    // records.
    count &= 0xFFFF;
    if (count > kMaxHorizonRecords) {
        *code = AS_BAD_PARAMETERS;
        return false;
    }
    std::vector<HorizonRecord> recs(static_cast<size_t>(count));
    for (HorizonRecord& h : recs) {
        uint8_t b[18];
        if ((*code = ReadArchiveExactly(s, b, 18)) != AS_BUFFER_FULL) return false;
        h = {DashLe16(b), DashLe16(b + 2), DashLe16(b + 4), DashLe32(b + 6), DashLe32(b + 10), DashLe32(b + 14)};
    }
    if (!ReadArchiveBlock(s, &r->image, kMaxDashImageBytes, code)) return false;
    r->extra = count;
    g_Dash.horizonRecords = std::move(recs);
    return true;
}

}  // namespace

void SetDashFileOpener(DashFileOpener opener) { g_dashOpener = opener ? opener : DefaultDashOpener; }

// The family changes only when the family-0 file really opened, so the caller learns which dash it
// is reading.
std::FILE* OpenDashFile(int* family, int windowSize) {
    if (std::FILE* f = g_dashOpener(DashFileName(*family, windowSize))) return f;
    if (*family == 0) return nullptr;
    std::FILE* f = g_dashOpener(DashFileName(0, windowSize));
    if (f) *family = 0;
    return f;
}

// Clears `ready` together with the picture, so DrawDashImage refuses to draw until another read
// succeeds. The gauge records keep their rectangles and types.
void FreeDash() {
    for (DashGaugeRecord& g : g_Dash.gauges) g.image.clear();
    g_Dash.picture.clear();
    g_Dash.horizonRecords.clear();
    g_Dash.horizonPicture.clear();
    for (auto& b : g_Dash.buffers) b.clear();
    for (auto& b : g_Dash.shared) b.clear();
    g_Dash.work.clear();
    g_Dash.ready = false;
    g_GaugesEnabled = 0;
    g_PanelDrawn = 0;
}

// The file is opened before the old dash is freed, so when neither file exists the loaded dash and
// its mask stay. Once a file is open the mask starts at 0, and a return before the records are
// read leaves it so, which makes the next LoadDash read again.
void ReadDashFile(int family, int windowSize) {
    std::FILE* f = OpenDashFile(&family, windowSize);
    if (!f) return;
    FreeDash();
    g_DashGaugeMask = 0;
    g_Dash.loadedFamily = family;
    ++g_Dash.reads;
    ArchiveStream* s = CreateArchiveStream(f, nullptr, AS_TO_BUFFER | AS_SCRAMBLED_IN | AS_CHECKSUMS_IN, 0,
                                           kCockpitDashReadKey, 0);
    if (!s) {
        std::fclose(f);
        return;
    }
    // The stream goes first because it still refers to the file.
    auto close = [&] {
        CloseArchiveStream(s);
        std::fclose(f);
    };
    TypedFileHeader header;
    const int hc = OpenArchiveHeader(s, &header);
    if (hc < 0) {
        AddMessageLineFormat("Bad or missing dash header, code %d", hc);
        return close();
    }
    if (GetFileKindIndex(header.kindTag) != FILE_KIND_COCKPIT_DASH || header.formatWord != 1) {
        AddMessageLineText("Incorrect dash type or version", 0);
        return close();
    }
    // The count includes the dash header: with 3 entries the header is entry 0 and two resources
    // follow.
    uint8_t count = 0;
    int code = ReadArchiveExactly(s, &count, 1);
    if (code != AS_BUFFER_FULL) {
        AddMessageLineFormat("Can't read dash resource count, archive error %d", code);
        return close();
    }
    uint32_t pictureTag = 0;
    for (DashGaugeRecord& g : g_Dash.gauges) g = DashGaugeRecord{};
    int e = 0;
    char tag[4];
    if (count != 0) {
        if ((code = ReadArchiveExactly(s, tag, 4)) != AS_BUFFER_FULL) {
            AddMessageLineFormat("Can't read view tag, archive error %d", code);
            return close();
        }
        if (std::memcmp(tag, "DASH", 4) == 0) {
            int32_t t = 0, mask = 0;
            bool ok = ReadArchiveLe32(s, &t, &code) && ReadArchiveLe32(s, &mask, &code);
            for (int i = 0; ok && i < kDashGauges; ++i) ok = ReadGaugeRecord(s, &g_Dash.gauges[size_t(i)], &code);
            // Half-read records are wiped, and the mask is still 0, so no gauge works from a
            // partial table.
            if (!ok) {
                for (DashGaugeRecord& g : g_Dash.gauges) g = DashGaugeRecord{};
                AddMessageLineFormat("Can't load dash header, archive error %d", code);
                return close();
            }
            pictureTag = uint32_t(t);
            // Only the low 22 bits name gauges; higher bits in the file are dropped.
            g_DashGaugeMask = g_DashFileMask = uint32_t(mask) & ((1u << kDashGauges) - 1);
            e = 1;
        } else {
            // Not a dash header: the tag is the first resource's.
            e = 0;
        }
    }
    // When the first tag was not "DASH" its four bytes are already consumed, so the first turn of
    // the loop must use them instead of reading another tag.
    bool haveTag = count != 0 && e == 0;
    for (; e < count; ++e) {
        if (!haveTag && (code = ReadArchiveExactly(s, tag, 4)) != AS_BUFFER_FULL) {
            AddMessageLineFormat("Can't read view tag, archive error %d", code);
            break;
        }
        haveTag = false;
        const uint32_t t = uint32_t(DashLe32(reinterpret_cast<const uint8_t*>(tag)));
        code = AS_BUFFER_FULL;
        if (pictureTag != 0 && t == pictureTag) {
            if (!ReadArchiveBlock(s, &g_Dash.picture, kMaxDashImageBytes, &code)) {
                AddMessageLineText(code == AS_BAD_PARAMETERS ? "no memory for dash" : "cant read dash", 0);
                // Without the dash picture no gauge is drawn either.
                g_DashGaugeMask = 0;
            } else {
                g_Dash.ready = true;
            }
        } else {
            int n = -1;
            // The first gauge with the tag takes the picture, so a later gauge sharing that tag
            // gets none. Tag 0 is skipped because it marks gauges without a picture.
            for (int i = 0; i < kDashGauges && n < 0; ++i)
                if (t != 0 && g_Dash.gauges[size_t(i)].tag == t) n = i;
            if (n >= 0) {
                DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
                bool ok;
                if (g.type == 2 || g.type == 4 || g.type == 5) ok = ReadArchiveBlock(s, &g.image, kMaxDashImageBytes, &code);
                else if (g.type == 9) ok = ReadDashImage(s, &g, &code);
                else {
                    AddMessageLineText("Unexpected gauge type", 0);
                    ok = false;
                }
                // A gauge whose picture failed loses its bit; gauge 4 clears 0x10.
                if (!ok) g_DashGaugeMask &= ~(1u << n);
            }
            // A tag that names nothing carries no data of ours.
        }
        // After a read error the position in the stream can't be relied on, so the loop stops and
        // keeps what was loaded before.
        if (code != AS_BUFFER_FULL) {
            AddMessageLineFormat("Archive error %d", code);
            break;
        }
    }
    close();
    // Taken again after the resources, so that RestoreDashMask doesn't bring back a gauge whose
    // picture failed.
    g_DashFileMask = g_DashGaugeMask;
    for (int i = 0; i < kDashGauges; ++i) {
        const DashGaugeRecord& g = g_Dash.gauges[size_t(i)];
        if (g.type == 1) {
            // The multi-hand dials share these four buffers. Growing never shrinks them, so they
            // end up fitting the largest dial. Size type 0 follows the same rule as type 1, the
            // longer side.
            for (auto& b : g_Dash.shared) GrowDashBuffer(i, &b, DashBufferSize(0, g.width, g.height));
        } else if (const size_t n = DashBufferSize(g.type, g.width, g.height)) {
            GrowDashBuffer(i, &g_Dash.buffers[size_t(i)], n);
        }
    }
}

int LoadDash(int type, int station, int windowSize) {
    const int f = DashFamilyOfType(type, station);
    // The full-screen dash of the cockpit shown (the type the art was asked for).
    const int art = g_CockpitArtRequested >= 0 ? g_CockpitArtRequested : type;
    LoadDefaultDash(DashFamilyOfType(art, station), art, windowSize, g_FullAllowed != 0);
    // A mask of 0 counts as not loaded, so the file is read again even for the same family and
    // window size.
    if (f == g_Dash.lastFamily && windowSize == g_Dash.lastWindowSize && g_DashGaugeMask != 0) {
        RestoreDashMask(type);
        return 1;
    }
    // This is the family asked for, not the one opened, so a family that fell back to the family-0
    // file isn't read again at each call.
    g_Dash.lastFamily = f;
    g_Dash.lastWindowSize = windowSize;
    ReadDashFile(f, windowSize);
    CheckFullDashAllowed(type);
    return 1;
}

bool DrawDashImage() {
    CDDView* v = g_pFlightView;
    const int32_t w = g_ScreenLayout[kLayDashWidth], h = g_ScreenLayout[kLayDashHeight];
    if (!g_Dash.ready || g_Dash.picture.empty() || w <= 0 || h <= 0) {
        AddMessageLineText("Dash not ready", 0);
        return false;
    }
    gfx::Surface8* s = v ? v->GetSurface(kSurfaceDash) : nullptr;
    SurfaceBits bits;
    // From here the surface is locked, and each way out must release it.
    if (!s || !v->GetBits(kSurfaceDash, &bits)) return false;
    // Layout and surface may differ in size, so only the common part is copied: 100 layout rows on
    // a surface of 96 copy 96.
    const int32_t rows = std::min(h, s->Height()), cols = std::min(w, s->Width());
    try {
        g_Dash.work.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    } catch (const std::bad_alloc&) {
        v->ReleaseBits(kSurfaceDash);
        AddMessageLineText("Insufficient memory to display dashboard", 0);
        g_Dash.ready = false;
        return false;
    }
    // Decoded into a buffer of exactly w bytes a row first, because the surface's pitch may be
    // wider; the loop below copies row by row.
    DecodeRunLengthImage(g_Dash.picture.data(), static_cast<int32_t>(g_Dash.picture.size()), g_Dash.work.data(), w, w, h);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(bits.bits + static_cast<ptrdiff_t>(y) * bits.pitch, g_Dash.work.data() + static_cast<size_t>(y * w),
                    static_cast<size_t>(cols));
    v->ReleaseBits(kSurfaceDash);
    // The fresh picture covered what the gauges drew, so each must draw again. Their saved pixels
    // are dropped too, or the next draw would put old ones back onto it.
    for (DashGaugeRecord& g : g_Dash.gauges) g.state = -1;
    ForgetGaugeLines();
    g_GaugesEnabled = 1;
    g_PanelDrawn = 0;
    g_DashDirty = 1;
    DrawFullDashImage();
    return true;
}
