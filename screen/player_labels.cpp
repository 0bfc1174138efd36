/*
 * Marks the aircraft of the frame's tag list with small chevrons in the 3D window and puts name
 * and range boxes beside them. PlayerLabelsCommand just sets flags; DrawPlayerLabels acts on them
 * once a player is listed, writes the marker pixels and fills g_LabelList. DrawLabelInfoBoxes
 * reads that list, so it has to run after DrawPlayerLabels in the same frame. The list is rebuilt
 * by every DrawPlayerLabels call except for selectedId, which carries the selection from frame to
 * frame.
 */
#include "screen/player_labels.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/user.h"
#include "net/player_directory.h"
#include "render/aircraft_tags.h"
#include "render/scene_view.h"
#include "screen/blackout.h"
#include "screen/cockpit_gauges.h"
#include "screen/dd_view.h"
#include "screen/flight_strings.h"
#include "screen/help_image.h"
#include "screen/screen_layout.h"
#include "screen/target_info.h"
#include "sim/model/player_slots.h"

int32_t g_PlayerLabelsOn = 0;
int32_t g_PlayerLabelsRestart = 0;
int32_t g_PlayerLabelsNext = 0;
int32_t g_LabelClearFrames = 0;
int32_t g_LabelMaxTagged = 6;
PlayerLabelList g_LabelList;

namespace {

// The marker: a chevron pointing down at the aircraft.
constexpr uint8_t kLabelMarker[kLabelHeight][kLabelWidth] = {
    {1, 1, 0, 0, 0, 0, 1, 1},
    {0, 1, 1, 0, 0, 1, 1, 0},
    {0, 0, 1, 1, 1, 1, 0, 0},
    {0, 0, 0, 1, 1, 0, 0, 0},
    {0, 0, 0, 1, 1, 0, 0, 0},
};

bool LabelsHiddenByBlackout() { return g_BlackoutState == 5 || g_BlackoutState == 9; }

// The player slot behind tag list entry i, or null when i is out of range, the entry points
// outside the slot table or the slot's playerId is negative. The 12 matches the capacity of
// PlayerLabelList::entries.
const PlayerSlot* ListedSlot(int i) {
    if (i < 0 || i >= g_FrameTagList.count || i >= 12) return nullptr;
    const int s = g_FrameTagList.slots[size_t(i)];
    if (s < 0 || s >= kPlayerSlotMax) return nullptr;
    const PlayerSlot& slot = g_PlayerSlots[size_t(s)];
    return slot.playerId >= 0 ? &slot : nullptr;
}

// The listed position of a player, -1 when not listed this frame.
int ListedIndexOf(int16_t id) {
    for (int i = 0; i < std::min<int32_t>(g_FrameTagList.count, 12); ++i)
        if (const PlayerSlot* s = ListedSlot(i); s && s->playerId == id) return i;
    return -1;
}

// The selection on the first frame and on a "next" request.
void StepLabelSelection(int32_t ownSide, int32_t tagMode) {
    const int n = std::min<int32_t>(g_FrameTagList.count, 12);
    if (g_PlayerLabelsRestart) {
        if (n <= 0) return;  // kept until a player is listed
        g_PlayerLabelsRestart = 0;
        g_PlayerLabelsNext = 0;
        const PlayerSlot* first = ListedSlot(0);
        g_LabelList.selectedId = first ? first->playerId : -1;
        return;
    }
    if (!g_PlayerLabelsNext || n <= 0) return;
    g_PlayerLabelsNext = 0;
    // A selected player who is no longer listed gives -1, so the step lands on entry 0; with three
    // listed, entry 2 wraps to (2 + 1) % 3 = 0.
    const int at = ListedIndexOf(g_LabelList.selectedId);
    int next = (at + 1) % n;
    const PlayerSlot* s = ListedSlot(next);
    // In mode 2, reaching a player of the own side sends the selection back to entry 0 instead of
    // on to the following entry.
    if (tagMode == 2 && s && s->side == ownSide) {
        next = 0;
        s = ListedSlot(0);
    }
    g_LabelList.selectedId = s ? s->playerId : -1;
}

int SideColour(int side) { return side >= 1 && side <= 3 ? g_CountryColours[side - 1] : 0; }

// The name in an information box: an object's name from the plane names, a player's
// identification (three characters with the short form on).
std::string LabelName(const PlayerSlot& s) {
    const bool shortId = g_TagShortID != 0;
    if (s.flags & kSlotStatus1) {
        if (s.type < 0 || s.type >= kPlaneNameCount) return "";
        // The bounded length cuts the name at 6 characters even when no terminating 0 comes before
        // that.
        return std::string(g_PlaneShortNames[size_t(s.type)].data(), strnlen(g_PlaneShortNames[size_t(s.type)].data(), 6));
    }
    char id[kPdirCpidTextSize] = {};
    PDIR_GetCPID(s.playerId, id);
    std::string name(id, strnlen(id, sizeof id));
    if (shortId && name.size() > 3) name.resize(3);
    return name;
}

}  // namespace

int32_t g_TagShortID = 0;

void PlayerLabelsCommand(bool off) {
    if (off) {
        g_PlayerLabelsOn = g_PlayerLabelsRestart = g_PlayerLabelsNext = 0;
        return;
    }
    if (!g_PlayerLabelsOn) {
        g_PlayerLabelsOn = 1;
        g_PlayerLabelsRestart = 1;
    } else {
        g_PlayerLabelsNext = 1;
    }
}

void ResetPlayerLabels() {
    g_PlayerLabelsOn = g_PlayerLabelsRestart = g_PlayerLabelsNext = 0;
    g_LabelClearFrames = 0;
    g_LabelList = PlayerLabelList{};
    // A setting of 0 or less still allows one label box; 12 is the size of the label list.
    g_LabelMaxTagged = std::clamp<int32_t>(g_User.GetMaxTagged(), 1, 12);
    g_TagShortID = g_User.GetTagShortID();
    g_TagShortRange = g_User.GetTagShortRange();
}

void Clear3DWindowArea() {
    CDDView* v = g_pFlightView;
    if (!v) return;
    const int32_t top = g_ViewWindowLayout == 3 ? 0 : g_ScreenLayout[kLayWindowTop];
    // With the window starting at row 0, as in layout 3, there are no rows above it to clear.
    if (top <= 0) return;
    const gfx::Rect band{0, 0, g_ScreenLayout[kLayWindowWidth], top};
    v->BltSurface(kSurface3D, kSurface3D, &band, &band, 0, CDDView::kBltFill);
}

void DrawPlayerLabels(int32_t ownSide, int32_t tagMode) {
    CDDView* v = g_pFlightView;
    // Emptied before any early return, so that DrawLabelInfoBoxes finds no labels left over from
    // an earlier frame.
    g_LabelList.count = 0;
    g_LabelList.selected = LabelEntry{};
    if (!v || LabelsHiddenByBlackout()) return;
    // Comes before the labels-off return, so the band is still cleared in the frames after the
    // labels are switched off.
    if (g_LabelClearFrames > 0) {
        Clear3DWindowArea();
        --g_LabelClearFrames;
    }
    if (!g_PlayerLabelsOn) return;
    StepLabelSelection(ownSide, tagMode);
    const int n = std::min<int32_t>(g_FrameTagList.count, 12);
    if (n <= 0) return;
    SurfaceBits bits;
    gfx::Surface8* s3 = v->GetSurface(kSurface3D);
    if (!s3 || !v->GetBits(kSurface3D, &bits)) return;
    const int32_t top = g_ViewWindowLayout == 3 ? 0 : g_ScreenLayout[kLayWindowTop];
    const int32_t w = std::min(g_ScreenLayout[kLayWindowWidth], s3->Width());
    const int32_t h = std::min(g_ScreenLayout[kLayWindowHeight], s3->Height() - top);
    const bool inverted = g_TagListScreen.invertedPictures;
    for (int i = 0; i < n; ++i) {
        const PlayerSlot* s = ListedSlot(i);
        if (!s || s->side < 1 || s->side > 3) continue;
        LabelEntry e;
        e.playerId = s->playerId;
        e.slot = int16_t(s - g_PlayerSlots.data());
        // Centred on the aircraft and kept inside the window: screenX 2 gives 2 - 4 = -2, clamped
        // to 0, and in a window 400 wide the largest x is 392.
        e.x = std::clamp<int32_t>(s->screenX - kLabelWidth / 2, 0, std::max(0, w - kLabelWidth));
        // The slot's screen row counts from the 3D surface's top, the label's from the window's.
        e.y = std::clamp<int32_t>(s->screenY - top - kLabelRise, 0, std::max(0, h - kLabelHeight));
        // Entries past g_LabelMaxTagged, or of the own side in mode 2, still get a marker. Their
        // stored position becomes -1, which makes DrawLabelInfoBoxes skip them.
        const bool listed = i < g_LabelMaxTagged && !(tagMode == 2 && s->side == ownSide);
        LabelEntry& slotEntry = g_LabelList.entries[size_t(g_LabelList.count++)];
        slotEntry = e;
        if (!listed) slotEntry.x = slotEntry.y = -1;
        // Copied from e, whose position is intact, so the selected player keeps a box even beyond
        // the g_LabelMaxTagged limit.
        if (s->playerId == g_LabelList.selectedId && !(tagMode == 2 && s->side == ownSide)) g_LabelList.selected = e;
        // The marker in the side's colour on black, or black on the colour when inverted.
        const uint8_t ink = uint8_t(SideColour(s->side));
        for (int32_t r = 0; r < kLabelHeight; ++r) {
            uint8_t* row = bits.bits + static_cast<ptrdiff_t>(top + e.y + r) * bits.pitch + e.x;
            for (int32_t c = 0; c < kLabelWidth && e.x + c < w; ++c) {
                const bool on = kLabelMarker[r][c] != 0;
                // Inverted, the whole 8 x 5 block is written; otherwise the pixels outside the
                // chevron keep the scene behind them.
                if (inverted) row[c] = on ? 0 : ink;
                else if (on) row[c] = ink;
            }
        }
    }
    v->ReleaseBits(kSurface3D);
    // Renewed by each frame with labels, so the clearing goes on for two more frames after the
    // last of them.
    if (g_LabelList.count > 0) g_LabelClearFrames = 2;
}

int DrawLabelInfoBoxes() {
    if (!g_PlayerLabelsOn || g_HelpImageShown || LabelsHiddenByBlackout()) return 0;
    int drawn = 0;
    auto box = [&drawn](const LabelEntry& e, bool highlight) {
        if (e.x < 0 || e.slot < 0 || e.slot >= kPlayerSlotMax) return;
        const PlayerSlot& s = g_PlayerSlots[size_t(e.slot)];
        TargetInfo info;
        info.x = e.x;
        info.y = e.y;
        info.name = LabelName(s);
        info.range = s.tagRange & 0xFFFF;
        info.countryColour = SideColour(s.side);
        if (DrawTargetInfo(info, highlight)) ++drawn;
    };
    for (int i = 0; i < g_LabelList.count; ++i) {
        const LabelEntry& e = g_LabelList.entries[size_t(i)];
        if (e.playerId != g_LabelList.selectedId) box(e, false);
    }
    // Drawn last so that the highlighted box lies over its neighbours.
    if (g_LabelList.selected.x >= 0) box(g_LabelList.selected, true);
    return drawn;
}
