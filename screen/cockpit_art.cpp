/*
 * Finds the art archive for a vehicle type, reads it and keeps the result in the shared
 * g_CockpitArt, which the frame composer draws from. ReadCockpitArt drives the work:
 * OpenCockpitArt settles which type and level really exist, a check skips the load if that art is
 * already held, and otherwise the old art is freed and the tagged entries are read one after
 * another. Opening a file also sets g_ArtLevel and the art page size, so pages are decoded at the
 * size of the level they came from. Files are opened through a replaceable opener.
 */
#include "screen/cockpit_art.h"

#include <cstring>

#include "aircraft/aircraft_types.h"
#include "core/archive_stream.h"
#include "core/file_keys.h"
#include "core/system.h"
#include "core/typed_file_header.h"
#include "platform/base/files.h"
#include "render/palette_effects.h"
#include "screen/flight_frame.h"
#include "screen/message_lines.h"

CockpitArtState g_CockpitArt;
int32_t g_ArtLevel = 2;
int32_t g_ArtPageWidth = 640, g_ArtPageHeight = 480;
int32_t g_PreferredArtLevel = 2;
int32_t g_ArtDetailOverride = 0;
int32_t g_ArtDetailInUse = 0;
// One bit per view, so the default enables all 32.
uint32_t g_ArtViewsSetting = 0xFFFFFFFFu;
int32_t g_FlightWindowSize = 0;
int32_t g_PlayerStation = 0;
int32_t g_StationUsesPilotArt = 0;
int32_t g_CockpitArtRequested = -1;

namespace {

// The position in this table is the view's number everywhere: the slot in g_CockpitArt.views, the
// bit in g_ArtViewsSetting and the artView of the frame composer's direction table. "BACK" is 2,
// so its bit is 4. Reordering the tags would show the wrong art.
const char* const kArtViewTags[kArtViewCount] = {
    "FORW", "RGHT", "BACK", "LEFT", "DOWN", "UPWD", "BLNR", "BLNL", "BOMB", "ULFT", "URGT",
    "UBCK", "UBLL", "UBLR", "UUWD", "DLFT", "DRGT", "DBCK", "DBLL", "DBLR", "DDWN", "FLFT",
    "FRGT", "FULT", "FURT", "FDLT", "FDRT", "GTUR", "GTOP", "GREA", "GWAI", "GBAL"};

// Which cockpit each vehicle type shows: the stem of its art file (the 'x' becomes the
// level digit). Types sharing a cockpit share a stem.
const char* const kArtNames[kArtTypeCount] = {
    "null0",        "gunner_x.art", "p51d___x.art", "a6m5a__x.art", "me262__x.art", "spit9__x.art",
    "109f4__x.art", "190a8__x.art", "p38j___x.art", "jeep___x.art", "b17g___x.art", "b25j___x.art",
    "a26b___x.art", "ack____x.art", "fkdr1__x.art", "camel__x.art", "spd13__x.art", "fkd7___x.art",
    "f4u1___x.art", "skydivex.art", "parachux.art", "c47____x.art", "f86f___x.art", "mig15__x.art",
    "ki84___x.art", "yak9d__x.art", "mosq___x.art", "brf2b__x.art", "g4m2___x.art", "ju88___x.art",
    "t34____x.art", "t34____x.art", "t34____x.art", "t34____x.art", "truck__x.art", "locomotx.art",
    "p47d___x.art", "f6f3___x.art", "n1k1___x.art", "109f4__x.art", "f4f3___x.art", "190a8__x.art",
    "190a8__x.art", "190a8__x.art", "109f4__x.art", "spit9__x.art", "spit9__x.art", "hurr___x.art",
    "hurr___x.art", "il2m3__x.art", "ju87___x.art", "la5fn__x.art", "me110c_x.art", "tbf____x.art",
    "p40e___x.art", "p51d___x.art", "109f4__x.art", "kate___x.art", "val____x.art", "val____x.art",
    "ki43___x.art", "a6m5a__x.art"};

// Indexed by art level 0..4, which SetArtDetailSize guarantees by clamping.
const int32_t kArtPageW[5] = {400, 500, 640, 800, 1024};
const int32_t kArtPageH[5] = {300, 375, 480, 600, 768};

// Full-dash offsets by flight window size (640, 800, 1024) for the types whose full-screen
// dash sits off the page's centre; every other type has (0, 0).
struct FullDashOffsetRow {
    int type;
    int32_t xy[3][2];
};
// Positive x moves the dash right and negative y moves it up, added to a centred, bottom-aligned
// position. Type 10 in the 800 window is shifted 194 right and 2 up.
const FullDashOffsetRow kFullDashOffsets[] = {
    {2, {{31, 0}, {-22, 0}, {51, 0}}},
    {10, {{155, -2}, {194, -2}, {248, -3}}},
    {11, {{111, -94}, {78, -117}, {179, -151}}},
};

// Gives null when no art directory is set, which callers treat like a missing file. The separator
// is added only if the directory lacks one, before the path is converted for the host.
std::FILE* DefaultArtOpener(const std::string& name) {
    std::string dir = g_System.GetDir(kDirArt);
    if (dir.empty()) return nullptr;
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return std::fopen(platform::ToHostPath(dir + name).c_str(), "rb");
}
ArtFileOpener g_artOpener = DefaultArtOpener;


// Reads count packed records of 18 bytes. The vector is sized before the first read, so callers
// must check count for negative or huge values first. On failure the vector keeps its full size
// with the remaining records zero, and callers discard it.
bool ArtReadRecords(ArchiveStream* s, int32_t count, std::vector<ArtViewRecord>* out, int* code) {
    out->assign(static_cast<size_t>(count), {});
    for (ArtViewRecord& r : *out) {
        uint8_t b[18];
        *code = ReadArchiveExactly(s, b, 18);
        if (*code != AS_BUFFER_FULL) return false;
        // Values are stored low byte first and assembled by hand, because the packed layout has no
        // padding while the struct may have some.
        auto s16 = [&b](int o) { return int16_t(uint16_t(b[o] | b[o + 1] << 8)); };
        auto s32 = [&b](int o) {
            return int32_t(uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24);
        };
        r = {s16(0), s16(2), s16(4), s32(6), s32(10), s32(14)};
    }
    return true;
}

// Compares exactly four bytes, since a tag read from the archive has no terminating zero. Gives -1
// for a tag that is not a view, which sends the reader on to the instrument entries.
int ArtViewIndex(const char* tag) {
    for (int i = 0; i < kArtViewCount; ++i)
        if (std::memcmp(tag, kArtViewTags[i], 4) == 0) return i;
    return -1;
}

}  // namespace

const char* ArtViewTag(int view) { return view >= 0 && view < kArtViewCount ? kArtViewTags[view] : ""; }

// Replaces the eighth character with the level digit: type 2 at level 2 gives "p51d___2.art".
// Levels outside 0..3 all give 4. "null0" is too short to hold a digit and stays as it is; a type
// out of range gives an empty name.
std::string ArtFileName(int type, int level) {
    if (type < 0 || type >= kArtTypeCount) return {};
    std::string n = kArtNames[type];
    if (n.size() >= 8) n[7] = static_cast<char>('0' + (level >= 0 && level <= 3 ? level : 4));
    return n;
}

// Every type uses the same key; the argument is ignored.
uint32_t CockpitArtKey(int) { return kCockpitArtReadKey; }

// Null restores the default, so the opener can always be called without a check.
void SetArtFileOpener(ArtFileOpener opener) { g_artOpener = opener ? opener : DefaultArtOpener; }
std::FILE* OpenArtDirFile(const std::string& name) { return g_artOpener(name); }

// Level and page size must change together, because the composer decodes with the page size. A
// level of 7 becomes 4, giving 1024 x 768.
void SetArtDetailSize(int level) {
    g_ArtLevel = level < 0 ? 0 : (level > 4 ? 4 : level);
    g_ArtPageWidth = kArtPageW[g_ArtLevel];
    g_ArtPageHeight = kArtPageH[g_ArtLevel];
}

// Tests this exact level only, with no fallback type, and leaves the current art level alone.
int CockpitArtExists(int type, int level) {
    if (type <= 0 || type >= kArtTypeCount) return 0;
    std::FILE* f = OpenArtDirFile(ArtFileName(type, level));
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

std::FILE* OpenCockpitArt(int* type, int useCurrentLevel) {
    if (*type < 0) return nullptr;
    const int start = useCurrentLevel ? g_ArtLevel : (g_PreferredArtLevel < 0 ? 0 : (g_PreferredArtLevel > 4 ? 4 : g_PreferredArtLevel));
    // Tries the starting level, then the lower ones downward, then the higher ones upward: from 2
    // the order is 2, 1, 0, 3, 4. The start must lie in 0..4 or the five slots would not fit.
    int order[5], n = 0;
    for (int l = start; l >= 0; --l) order[n++] = l;
    for (int l = start + 1; l <= 4; ++l) order[n++] = l;
    auto tryType = [&](int t) -> std::FILE* {
        if (t <= 0 || t >= kArtTypeCount) return nullptr;
        for (int i = 0; i < n; ++i) {
            if (std::FILE* f = OpenArtDirFile(ArtFileName(t, order[i]))) {
                // The level found may differ from the one wanted, so the page size follows the
                // file actually opened.
                SetArtDetailSize(order[i]);
                return f;
            }
        }
        return nullptr;
    };
    if (std::FILE* f = tryType(*type)) return f;
    if (*type != 1) {
        // The fixed type numbers are tested before the capability bits, and Great War before crew
        // or cargo, so a type with both gets 15. Type 1 has no fallback.
        int fallback;
        const uint32_t caps = GetPlaneCapabilities(*type);
        if (*type == 30 || *type == 32) fallback = 30;
        else if (*type == 9 || *type == 34) fallback = 9;
        else if (caps & kCapGreatWar) fallback = 15;
        else if (caps & (kCapCrewStations | kCapCargo)) fallback = 12;
        else fallback = 2;
        if (std::FILE* f = tryType(fallback)) {
            *type = fallback;
            return f;
        }
    }
    // Nothing was found, so the level goes back to the starting one.
    SetArtDetailSize(start);
    return nullptr;
}

// Resets type and level to -1, so the next ReadCockpitArt cannot match and must load. The load
// counter survives because it counts across loads.
void FreeCockpitArt() {
    const int loads = g_CockpitArt.loads;
    g_CockpitArt = CockpitArtState{};
    g_CockpitArt.loads = loads;
    g_PaletteGiven = 0;
}

void ReadCockpitArt(int type, int useCurrentLevel) {
    // Stored before the station and fallback substitutions below, so it keeps the vehicle asked
    // for, not the art shown.
    g_CockpitArtRequested = type;
    // A crew station without the pilot's cockpit shows the gunner art, type 1.
    if (g_PlayerStation != 0 && !g_StationUsesPilotArt) type = 1;
    std::FILE* f = OpenCockpitArt(&type, useCurrentLevel);
    if (!f) {
        FreeCockpitArt();
        return;
    }
    CockpitArtState& a = g_CockpitArt;
    // This check has to follow the open, which settles the final type and g_ArtLevel. The view
    // mask counts too: disabled views are dropped while loading, so enabling one needs a fresh
    // read.
    if (type == a.type && g_ArtLevel == a.level && g_ArtViewsSetting == a.viewMask) {
        std::fclose(f);
        return;
    }
    FreeCockpitArt();
    a.type = type;
    a.level = g_ArtLevel;
    a.viewMask = g_ArtViewsSetting;
    for (const FullDashOffsetRow& r : kFullDashOffsets) {
        if (r.type == type) {
            const int w = g_FlightWindowSize < 0 ? 0 : (g_FlightWindowSize > 2 ? 2 : g_FlightWindowSize);
            a.fullDashOffsetX = r.xy[w][0];
            a.fullDashOffsetY = r.xy[w][1];
        }
    }
    ++a.loads;
    ArchiveStream* s = CreateArchiveStream(f, nullptr, AS_TO_BUFFER | AS_SCRAMBLED_IN | AS_CHECKSUMS_IN, 0,
                                           CockpitArtKey(type), 0);
    if (!s) {
        std::fclose(f);
        return;
    }
    TypedFileHeader header;
    // A negative result means the header could not be read; only after that test is the header's
    // kind compared.
    const int hc = OpenArchiveHeader(s, &header);
    int code = 0;
    uint8_t count = 0;
    if (hc < 0) {
        AddMessageLineFormat("Bad or missing file header, code %d", hc);
        a.status = 2;
    } else if (GetFileKindIndex(header.kindTag) != FILE_KIND_COCKPIT_ART || header.formatWord != 1) {
        AddMessageLineText("Incorrect file type or version", 0);
        a.status = 3;
    } else if ((code = ReadArchiveExactly(s, &count, 1)) != AS_BUFFER_FULL) {
        AddMessageLineFormat("Can't read view count, corrupt archive: %d", code);
        a.status = 1;
    } else {
        // The count is a single byte, so at most 255 entries, and an unknown tag uses up one of
        // them.
        for (int e = 0; e < count; ++e) {
            char tag[4];
            if ((code = ReadArchiveExactly(s, tag, 4)) != AS_BUFFER_FULL) {
                AddMessageLineFormat("Can't read view tag, archive error %d", code);
                break;
            }
            const int view = ArtViewIndex(tag);
            if (view >= 0) {
                int32_t n = 0;
                if (!ReadArchiveLe32(s, &n, &code)) break;
                // Checked before ArtReadRecords allocates, since a negative count would turn into
                // an enormous size.
                if (n < 0 || n > kMaxArtRecords) {
                    a.lastError = AS_BAD_PARAMETERS;
                    AddMessageLineFormat("Archive error %d", AS_BAD_PARAMETERS);
                    break;
                }
                ArtView& v = a.views[view];
                if (!ArtReadRecords(s, n, &v.records, &code) || !ReadArchiveBlock(s, &v.page, kMaxArtImageBytes, &code)) {
                    // Records without their page are useless, so a half-read view is emptied.
                    v = ArtView{};
                    a.lastError = code;
                    AddMessageLineFormat("Archive error %d", code);
                    break;
                }
                // A disabled view is still read in full, because the stream must move past its
                // data to reach the next tag; only then is it dropped.
                if (!(g_ArtViewsSetting & (1u << view))) v = ArtView{};
                continue;
            }
            bool ok = true;
            // Reads one instrument number and leaves 0 on failure, passing the result to the
            // shared check after the tag chain.
            auto value = [&](int32_t* dst) {
                ok = ReadArchiveLe32(s, dst, &code);
                if (!ok) *dst = 0;
            };
            if (std::memcmp(tag, "PPAL", 4) == 0) {
                ok = (code = ReadArchiveExactly(s, a.ppal.data(), 48)) == AS_BUFFER_FULL;
                a.hasPpal = ok;
                if (ok) {
                    // The cockpit's colours join the flight palette (the plain one until the
                    // scene gives its own).
                    if (g_ScreenPalette.count < 32) g_ScreenPalette = DefaultFlightPalette();
                    // The 16 colours take palette entries 16..31, hence the test for at least 32
                    // entries above. Byte 16 of the block, i = 5 and c = 1, becomes the second
                    // component of entry 21.
                    for (int i = 0; i < 16; ++i)
                        for (int c = 0; c < 3; ++c) g_ScreenPalette.rgb[16 + i][c] = a.ppal[size_t(i * 3 + c)];
                    g_PaletteGiven = 0;
                }
            } else if (std::memcmp(tag, "DIGT", 4) == 0) ok = ReadArchiveBlock(s, &a.digits, kMaxArtImageBytes, &code);
            else if (std::memcmp(tag, "KNOB", 4) == 0) ok = ReadArchiveBlock(s, &a.knob, kMaxArtImageBytes, &code);
            else if (std::memcmp(tag, "ARRW", 4) == 0) ok = ReadArchiveBlock(s, &a.arrow, kMaxArtImageBytes, &code);
            else if (std::memcmp(tag, "GSHT", 4) == 0) {
                int32_t n = 0;
                ok = ReadArchiveLe32(s, &n, &code);
                if (ok && (n < 0 || n > kMaxArtRecords)) ok = false, code = AS_BAD_PARAMETERS;
                // Each read runs only if the one before succeeded, so code still holds the first
                // failure.
                ok = ok && ArtReadRecords(s, n, &a.gshtRecords, &code) && ReadArchiveBlock(s, &a.gsht, kMaxArtImageBytes, &code);
                if (!ok) a.gshtRecords.clear(), a.gsht.clear();
            } else if (std::memcmp(tag, "DIGX", 4) == 0) value(&a.digX);
            else if (std::memcmp(tag, "DIGY", 4) == 0) value(&a.digY);
            else if (std::memcmp(tag, "DIGW", 4) == 0) value(&a.digW);
            else if (std::memcmp(tag, "DIGH", 4) == 0) value(&a.digH);
            else if (std::memcmp(tag, "DIGS", 4) == 0) value(&a.digS);
            else if (std::memcmp(tag, "KNOX", 4) == 0) value(&a.knobX);
            else if (std::memcmp(tag, "KNOY", 4) == 0) value(&a.knobY);
            else if (std::memcmp(tag, "KNOW", 4) == 0) value(&a.knobW);
            else if (std::memcmp(tag, "KNOH", 4) == 0) value(&a.knobH);
            // Any other tag carries no data of ours: the next four bytes are the next tag.
            if (!ok) {
                // Reading stops here because the position of the next tag is no longer known.
                // Entries read earlier stay in place.
                a.lastError = code;
                AddMessageLineFormat("Archive error %d", code);
                break;
            }
        }
    }
    // The stream reads from the file, so it is closed first; the file itself is closed by this
    // function.
    CloseArchiveStream(s);
    std::fclose(f);
}
