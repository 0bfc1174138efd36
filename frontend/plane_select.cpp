/*
 * Lets the user choose a plane or vehicle from a grid of silhouettes, and checks that the chosen
 * type has cockpit art for the current settings. A filter decides which types are shown, the
 * layout gives each a tile, and two 32-bit availability words decide which tiles can be picked.
 * With a negative mode the grid first shows categories, and a click on one refills the same dialog
 * with its types. Painting and mouse handling share one per-type state array. The art check works
 * apart from the dialog and leaves its result in g_ArtDetailOverride and g_ArtDetailInUse.
 */
#include "frontend/plane_select.h"

#include <algorithm>
#include <cmath>

#include "aircraft/aircraft_types.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/notice_dialogs.h"
#include "frontend/dlg_dib.h"
#include "frontend/reference_book.h"
#include "platform/base/string_table.h"
#include "platform/gfx/vector_canvas.h"
#include "platform/ui/backend.h"
#include "screen/cockpit_art.h"

namespace {

constexpr uint32_t kPlaneSelectHidden = 0x4000;  // a type never offered for selection

const platform::StringResource kPlaneSelectStrings[] = {
    {5355, "There are no vehicles in this arena."},
    {5356, "There are no planes in this arena."},
    {5357, "There are no vehicles available at this field."},
    {5358, "There are no planes available at this field."},
    {20560, "WWI"},
    {20561, "WWII"},
    {20562, "Jets"},
    {20563, "Vehicles"},
    {5378, "Cockpit art for the plane you have selected is not available at the best resolution (%1) for your "
           "current flight window settings."},
    {5379, "Cockpit art for the plane you have selected is not available."},
    {5380, "You have the option of letting the program scale the art to work with your current settings."},
    {5382, "The generic art will be used."},
    {5383, "The generic art is not available at the best resolution (%1) for your current flight window settings."},
    {5384, "You will not be able to fly the plane you have selected."},
    {5385, "Press Help for more details on how to obtain art for all the planes and vehicles."},
    {6118, "Interior art for the vehicle you have selected is not available at the best resolution (%1) for your "
           "current flight window settings."},
    {6119, "Interior art for the vehicle you have selected is not available."},
    {6120, "You will not be able to drive the vehicle you have selected."},
};

uint32_t PlaneSelectCaps(int type) { return GetPlaneCapabilities(type); }

bool PlaneSelectJet(int type) {
    const PlaneData* d = GetPlaneData(type);
    return d && (d->handling & kHandlingJet) != 0;
}

// The two words form one 64-bit set: type 5 is bit 5 of low, type 40 is bit 40 - 32 = 8 of high.
// The type must lie from 0 to 63.
bool PlaneSelectBit(uint32_t low, uint32_t high, int type) {
    return type < 32 ? ((low >> type) & 1u) != 0 : ((high >> (type - 32)) & 1u) != 0;
}

// Rounds up: 7 tiles in rows of 3 need (7 + 2) / 3 = 3 rows, and an empty group needs 2 / 3 = 0.
int PlaneSelectCeilDiv(int a, int b) { return (a + b - 1) / b; }

// The grid's colours.
constexpr uint32_t kPlaneSelectBlack = 0xFF000000;

}  // namespace

// Out-of-range and hidden types are refused before the mode is looked at. After that a negative
// mode asks about categories, a masked filter about the mask first, and an unmasked one about
// capabilities alone.
bool PlaneSelectShows(const PlaneSelectFilter& f, int type) {
    if (type < 0 || type >= kPlaneTypes) return false;
    const uint32_t caps = PlaneSelectCaps(type);
    if (caps & kPlaneSelectHidden) return false;
    if (f.mode < 0) {
        // The category view: a representative stands for its category, shown when the mask
        // lets at least one type of that category through.
        if (type != 2 && type != 15 && type != 23 && type != 30) return false;
        if (!f.masked) return true;
        const int category = PlaneSelectCategory(type);
        for (int t = 0; t < kPlaneTypes; ++t) {
            if (PlaneSelectCategory(t) != category) continue;
            // The copy gets a category as its mode, which is not negative, so the recursion goes
            // one level deep and stops.
            PlaneSelectFilter inner = f;
            inner.mode = category;
            if (PlaneSelectShows(inner, t)) return true;
        }
        return false;
    }
    if (f.masked) {
        if (!PlaneSelectBit(f.maskLow, f.maskHigh, type)) return false;
        // With a mask, mode 0 means whatever in the mask is not a ground vehicle, which is wider
        // than the unmasked mode 0 below.
        if (f.mode == 0) return (caps & kCapGroundVehicle) == 0;
        if (f.mode == 3) return (caps & kCapGroundVehicle) != 0;
        // A category opened from the category view keeps to its category.
        if (f.mode == 1 || f.mode == 2 || f.mode == 5) return PlaneSelectCategory(type) == f.mode;
        return true;
    }
    switch (f.mode) {
        case 0: return (caps & (kCapSecondWar | kCapEurope)) != 0;
        case 1: return PlaneSelectJet(type);
        case 2: return (caps & kCapGreatWar) != 0;
        case 3: return (caps & kCapGroundVehicle) != 0;
        case 4: return (caps & (kCapSecondWar | kCapPacific)) != 0;
        default: return (caps & (kCapSecondWar | kCapEurope | kCapPacific)) != 0;
    }
}

// The tests run in order and the first match wins: a type with both a second-war flag and a
// great-war flag is in category 5. The numbers double as filter modes, so a category can be put
// straight into the filter's mode. Category 3 takes whatever matched nothing else.
int PlaneSelectCategory(int type) {
    const uint32_t caps = PlaneSelectCaps(type);
    if (caps & (kCapSecondWar | kCapEurope | kCapPacific)) return 5;
    if (caps & kCapGreatWar) return 2;
    if (PlaneSelectJet(type)) return 1;
    return 3;
}

// Places the types on a k by k grid over w by h pixels. An empty list gives no tiles, which also
// keeps k at 1 or more for the divisions below.
std::vector<PlaneTile> LayoutPlaneTiles(const std::vector<int>& shown, bool categoryView, int w, int h) {
    std::vector<PlaneTile> tiles;
    const int n = static_cast<int>(shown.size());
    if (n < 1) return tiles;
    // The smallest square that holds n: for 10 types the root is cut to 3, 3 * 3 is less than 10,
    // so k becomes 4.
    int k = static_cast<int>(std::sqrt(static_cast<double>(n)));
    if (k * k < n) ++k;
    std::vector<std::pair<int, int>> cells;  // (cell, type)
    if (categoryView) {
        // In the category view tiles follow the type number, in one run without groups.
        std::vector<int> ordered = shown;
        std::sort(ordered.begin(), ordered.end());
        for (int i = 0; i < n; ++i) cells.push_back({i, ordered[static_cast<size_t>(i)]});
    } else {
        // Three groups, each starting on a new row: the rest, then types with crew stations or
        // cargo, then ground vehicles. Within a group the order is that of kReferenceOrder, so a
        // shown type that is missing from that list gets no tile.
        std::vector<int> groups[3];
        for (int t : kReferenceOrder) {
            if (std::find(shown.begin(), shown.end(), t) == shown.end()) continue;
            const uint32_t caps = PlaneSelectCaps(t);
            const int g = (caps & kCapGroundVehicle) ? 2 : (caps & (kCapCrewStations | kCapCargo)) ? 1 : 0;
            groups[g].push_back(t);
        }
        // Groups that start new rows can need more than k rows, so k grows until they fit. Groups
        // of 7, 1 and 1 start at k = 3 and need 3 + 1 + 1 = 5 rows; at k = 4 they need 2 + 1 + 1 =
        // 4, which fits.
        const auto rows = [&](int kk) {
            int r = 0;
            for (const auto& g : groups) r += PlaneSelectCeilDiv(static_cast<int>(g.size()), kk);
            return r;
        };
        while (k < rows(k)) ++k;
        int row = 0;
        for (const auto& g : groups) {
            for (size_t i = 0; i < g.size(); ++i) cells.push_back({row * k + static_cast<int>(i), g[i]});
            row += PlaneSelectCeilDiv(static_cast<int>(g.size()), k);
        }
    }
    const int cw = w / k, ch = h / k;
    for (const auto& [cell, type] : cells) {
        // The lower sixth of a cell is left for the caption. On 640 by 480 with k = 4 a cell is
        // 160 by 120; cell 5 is column 1, row 1, and its tile runs from (164, 123) to (316, 216),
        // the height factor being cut to 99.
        const int col = cell % k, row = cell / k;
        tiles.push_back({type, RECT{col * cw + 4, row * ch + 3, (col + 1) * cw - 4,
                                    row * ch + static_cast<int>(ch * 0.8333333) - 3}});
    }
    return tiles;
}

// ---- the dialog ----

PlaneSelectResource::PlaneSelectResource(int width, int height)
    // 1.5 pixels a dialog unit across, 1.625 down.
    : resource{159, "Choose Plane", {{Control::Picture, CPlaneSelectDlg::kTiles, "", 0, width, height, 0, 0,
                                      width * 2 / 3, height * 8 / 13}},
               0, width * 2 / 3, height * 8 / 13} {}

namespace {

// The owner's size, or the front end's design screen without one.
RECT PlaneSelectOwnerRect(CWnd* owner) {
    RECT r{0, 0, 640, 480};
    if (owner) owner->GetWindowRect(&r);
    // An owner smaller than 64 pixels either way, such as one not yet laid out, gets the design
    // size at its own corner.
    if (r.right - r.left < 64 || r.bottom - r.top < 64) r = RECT{r.left, r.top, r.left + 640, r.top + 480};
    return r;
}

}  // namespace

// Without a mask the other constructor runs first with zero masks, which would hide everything;
// the body then switches masking off. Reset runs later, in OnInitDialog, so it sees the final
// filter.
CPlaneSelectDlg::CPlaneSelectDlg(int16_t mode, uint32_t availableHigh, uint32_t availableLow, CWnd* owner)
    : CPlaneSelectDlg(mode, 0, 0, availableHigh, availableLow, owner) {
    m_filter.masked = false;
}

CPlaneSelectDlg::CPlaneSelectDlg(int16_t mode, uint32_t maskHigh, uint32_t maskLow, uint32_t availableHigh,
                                 uint32_t availableLow, CWnd* owner)
    : PlaneSelectResource(PlaneSelectOwnerRect(owner).right - PlaneSelectOwnerRect(owner).left,
                          PlaneSelectOwnerRect(owner).bottom - PlaneSelectOwnerRect(owner).top),
      CDialog(PlaneSelectResource::resource, owner) {
    // Registered here because Reset and Caption load these texts by number.
    platform::RegisterDefaultStrings(kPlaneSelectStrings);
    m_filter.mode = mode;
    m_filter.masked = true;
    m_filter.maskLow = maskLow;
    m_filter.maskHigh = maskHigh;
    m_availLow = availableLow;
    m_availHigh = availableHigh;
    const RECT r = PlaneSelectOwnerRect(owner);
    m_width = r.right - r.left;
    m_height = r.bottom - r.top;
    BindMessage(WM_DRAWITEM, &CPlaneSelectDlg::OnDrawItem);
    for (UINT msg : {WM_MOUSEMOVE, WM_LBUTTONDOWN})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return OnMouse(msg, w, l); });
}

CPlaneSelectDlg::~CPlaneSelectDlg() = default;

bool CPlaneSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Reset has already told the user why there is nothing to choose, so the dialog just cancels
    // itself.
    if (!Reset()) EndDialog(IDCANCEL);
    return true;
}

// Rebuilds states and tiles from the filter, both at the start and after a category click. A state
// is -1 for not shown, 0 for shown but not available, 1 for available and 2 for highlighted. It
// returns false after a message when nothing is shown or nothing is available.
bool CPlaneSelectDlg::Reset() {
    m_state.fill(-1);
    m_tiles.clear();
    m_highlight = -1;
    std::vector<int> shown;
    for (int t = 0; t < kPlaneTypes; ++t)
        if (PlaneSelectShows(m_filter, t)) {
            shown.push_back(t);
            m_state[static_cast<size_t>(t)] = 0;
        }
    const bool vehicles = m_filter.mode == 3;
    if (shown.empty()) {
        AfxMessageBox(LoadString(vehicles ? 5355 : 5356), MB_OK);
        return false;
    }
    m_tiles = LayoutPlaneTiles(shown, m_filter.mode < 0, m_width, m_height);
    int available = 0;
    for (const PlaneTile& tile : m_tiles) {
        // The mask decides what is shown, these words what can be picked; a shown type whose bit
        // is off stays in the grid, darkened.
        bool on = PlaneSelectBit(m_availLow, m_availHigh, tile.type);
        if (m_filter.mode < 0) {
            // A category is available when one of its types is.
            on = false;
            PlaneSelectFilter inner = m_filter;
            // Asking the filter with the category as its mode counts the same types a click on
            // this tile would show, so an available category does not open onto an empty choice.
            inner.mode = PlaneSelectCategory(tile.type);
            for (int t = 0; t < kPlaneTypes; ++t)
                if (PlaneSelectShows(inner, t) && PlaneSelectBit(m_availLow, m_availHigh, t)) on = true;
        }
        if (on) {
            m_state[static_cast<size_t>(tile.type)] = 1;
            ++available;
        }
    }
    if (available == 0) {
        AfxMessageBox(LoadString(vehicles ? 5357 : 5358), MB_OK);
        return false;
    }
    Invalidate(false);
    return true;
}

// Any number outside the type range reads as not shown.
int CPlaneSelectDlg::TypeState(int type) const {
    return type >= 0 && type < kPlaneTypes ? m_state[static_cast<size_t>(type)] : -1;
}

std::string CPlaneSelectDlg::Caption(int type) const {
    if (m_filter.mode < 0) {
        switch (PlaneSelectCategory(type)) {
            case 5: return LoadString(20561);
            case 2: return LoadString(20560);
            case 1: return LoadString(20562);
            default: return LoadString(20563);
        }
    }
    char name[81] = {};
    LoadPlaneTypeName(type, name, sizeof name);
    return name;
}

// Keeps at most one tile highlighted: the old one drops back to 1 before another is sought. While
// the pointer stays in the same tile nothing changes and nothing is repainted.
void CPlaneSelectDlg::PointAt(int x, int y) {
    const auto inside = [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    if (m_highlight >= 0) {
        const PlaneTile& tile = m_tiles[static_cast<size_t>(m_highlight)];
        if (inside(tile.rect)) return;
        // Only available tiles are ever highlighted, so 1 is the right state to go back to.
        m_state[static_cast<size_t>(tile.type)] = 1;
        m_highlight = -1;
        Invalidate(false);
    }
    for (size_t i = 0; i < m_tiles.size(); ++i)
        if (m_state[static_cast<size_t>(m_tiles[i].type)] > 0 && inside(m_tiles[i].rect)) {
            m_state[static_cast<size_t>(m_tiles[i].type)] = 2;
            m_highlight = static_cast<int>(i);
            Invalidate(false);
            return;
        }
}

void CPlaneSelectDlg::ClickAt(int x, int y) {
    // Pointing first makes a click work without an earlier mouse move, and clears a highlight the
    // pointer has left. A click on a gap or a darkened tile ends with no highlight and does
    // nothing.
    PointAt(x, y);
    if (m_highlight < 0) return;
    const int type = m_tiles[static_cast<size_t>(m_highlight)].type;
    if (m_filter.mode < 0) {
        // A category: the dialog shows it at once.
        m_filter.mode = PlaneSelectCategory(type);
        // Reset reads the new mode, drops the old tiles and the highlight, and so must come after
        // the mode is set.
        if (!Reset()) EndDialog(IDCANCEL);
        return;
    }
    // The choice is stored in the user's record, and IDOK tells the caller that it was made.
    g_User.SetPlane(static_cast<int16_t>(type));
    EndDialog(IDOK);
}

LRESULT CPlaneSelectDlg::OnMouse(UINT msg, WPARAM, LPARAM lParam) {
    const RECT g = GetControlRect(kTiles);
    // A control with no width or height counts as 1 pixel, which keeps the divisions below from
    // dividing by zero.
    const int gw = std::max(1, static_cast<int>(g.right - g.left)), gh = std::max(1, static_cast<int>(g.bottom - g.top));
    // The control's pixels to the grid's (the control may be drawn at another size).
    const int x = (static_cast<int16_t>(lParam & 0xFFFF) - g.left) * m_width / gw;
    // The cast to 16 bits keeps the sign of a position above or left of the window. Scaling
    // example: with a control 240 high and a grid 480 high, 100 pixels down becomes 100 * 480 /
    // 240 = 200.
    const int y = (static_cast<int16_t>((lParam >> 16) & 0xFFFF) - g.top) * m_height / gh;
    if (msg == WM_LBUTTONDOWN) ClickAt(x, y);
    else PointAt(x, y);
    return 0;
}

LRESULT CPlaneSelectDlg::OnDrawItem(WPARAM wParam, LPARAM) {
    if (static_cast<int>(wParam) != kTiles || m_width <= 0 || m_height <= 0) return 0;
    // The frame is composed in memory, starting from opaque black, which remains visible between
    // tiles and where a picture does not load.
    std::vector<uint32_t> px(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), kPlaneSelectBlack);
    for (const PlaneTile& tile : m_tiles) {
        const int state = m_state[static_cast<size_t>(tile.type)];
        CDlgDib picture;
        const int tw = tile.rect.right - tile.rect.left, th = tile.rect.bottom - tile.rect.top;
        if (tw > 0 && th > 0 && picture.Load(SilhouetteName(tile.type)) && picture.GetWidth() > 0 &&
            picture.GetHeight() > 0) {
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x) {
                    // Nearest-pixel scaling: in a tile 152 wide showing a picture 304 wide, column
                    // 10 takes picture column 10 * 304 / 152 = 20.
                    uint32_t c = picture.GetPixelColour(x * picture.GetWidth() / tw, y * picture.GetHeight() / th);
                    // The mask drops the bit each colour channel shifts into its neighbour:
                    // 0xFF8040 becomes 0x7FC020 and then 0x7F4020, half of each channel.
                    if (state < 1) c = (c >> 1) & 0x7F7F7F;  // not available: darkened
                    if (state == 2) c = ~c & 0xFFFFFF;       // highlighted: inverted
                    px[static_cast<size_t>(tile.rect.top + y) * static_cast<size_t>(m_width) +
                       static_cast<size_t>(tile.rect.left + x)] = 0xFF000000 | c;
                }
        }
    }
    // The captions, centred under their tiles.
    gfx::VectorCanvas text(m_width, m_height);
    // One 48th of the height, but at least 9: a height of 480 gives 10 and 768 gives 16.
    const double size = std::max(9.0, m_height / 48.0);
    text.SetFont("Liberation Sans", size, false);
    for (const PlaneTile& tile : m_tiles) {
        const std::string caption = Caption(tile.type);
        // Half the text's width is taken from the tile's middle, so a long caption runs past both
        // sides equally.
        const double x = (tile.rect.left + tile.rect.right) / 2.0 - text.TextAdvance(caption) / 2;
        const bool on = m_state[static_cast<size_t>(tile.type)] > 0;
        text.SetColour(on ? 1.0 : 0.5, on ? 1.0 : 0.5, on ? 1.0 : 0.5);
        text.MoveTo(x, tile.rect.bottom + 1 + size);
        text.ShowText(caption);
    }
    const uint32_t* ink = text.Pixels();
    // Stride() counts bytes and a pixel has four, so this is the row length in pixels, which can
    // differ from the width.
    const int stride = text.Stride() / 4;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const uint32_t c = ink[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)];
            // Text pixels with any alpha replace the picture instead of blending with it, and are
            // made opaque like the rest of the frame.
            if (c >> 24) px[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = c | 0xFF000000;
        }
    ui::ImageView view{px.data(), m_width, m_height, m_width * 4, nullptr};
    ui::PaintImage(*this, kTiles, view, RECT{0, 0, m_width, m_height}, 0, 0);
    return 1;
}

namespace {

// The type whose cockpit art stands in for a type without any of its own.
int GenericArtType(int type) {
    // The pairs named here are settled before the capability tests, so their flags do not matter.
    if (type == 30 || type == 32) return 30;
    if (type == 9 || type == 34) return 9;
    const uint32_t caps = GetPlaneCapabilities(type);
    if (caps & kCapGreatWar) return 15;
    if (caps & (kCapCrewStations | kCapCargo)) return 12;
    return 2;
}

// The first art level of `type` found from `chosen` down to 0, then up to 4; -1 when none.
int FirstArtLevel(int type, int chosen) {
    // Lower levels are preferred to higher ones: with art at levels 0 and 3 and level 2 chosen,
    // the search goes 2, 1, 0 and returns 0.
    for (int l = chosen; l >= 0; --l)
        if (CockpitArtExists(type, l)) return l;
    for (int l = chosen + 1; l <= 4; ++l)
        if (CockpitArtExists(type, l)) return l;
    return -1;
}

// Puts the resolution of the chosen art level in place of the first %1; levels 2 and above all
// read 1024x768. A text without the mark comes back unchanged.
std::string WithResolution(int id, int chosen) {
    std::string text = LoadString(static_cast<UINT>(id));
    const char* r = chosen == 0 ? "640x480" : chosen == 1 ? "800x600" : "1024x768";
    if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, r);
    return text;
}

}  // namespace

// Returns 1 when the flight can go on and 0 when it must not start. With a views level of -1 it
// returns 1 at once and leaves the art globals as they were.
int CheckCockpitArt(int16_t type, int allowDialog) {
    platform::RegisterDefaultStrings(kPlaneSelectStrings);
    if (g_User.GetViewsLevel() == -1) return 1;
    const int chosen = std::clamp(g_User.GetArtDetail(), 0, 4);
    // Set to the user's own level before the search, so an override from an earlier plane does not
    // carry over.
    g_ArtDetailOverride = 0;
    g_ArtDetailInUse = chosen;
    const int own = FirstArtLevel(type, chosen);
    if (own == chosen) return 1;
    // Generic art is looked for only when the type has none at any level; otherwise generic stays
    // -1 and its own art is scaled.
    const int generic = own < 0 ? FirstArtLevel(GenericArtType(type), chosen) : -1;
    const bool vehicle = (GetPlaneCapabilities(type) & kCapGroundVehicle) != 0;
    const bool warnings = g_System.GetProfile().GetProfileInt("Skyrend", "ShowCockpitArtWarnings", 1) != 0;
    if (!allowDialog || !warnings) {
        // The silent path makes the choice itself: own art first, then generic, with an override
        // only if the level differs from the chosen one. The box still appears when there is no
        // art at all.
        const int found = own >= 0 ? own : generic;
        if (found >= 0) {
            if (found != chosen) {
                g_ArtDetailOverride = 1;
                g_ArtDetailInUse = found;
            }
            return 1;
        }
        AfxMessageBox(LoadString(vehicle ? 6119 : 5379) + "  " + LoadString(vehicle ? 6120 : 5384), MB_OK);
        return 0;
    }
    std::string first, middle, last;
    int offered;
    // From here the cases set what the dialog can offer: a level from 0 to 4 to scale from, -1 for
    // generic art that already fits the chosen level, and -2 for no art.
    if (own >= 0) {
        first = WithResolution(vehicle ? 6118 : 5378, chosen);
        last = LoadString(5380);
        offered = own;
    } else if (generic == chosen) {
        first = LoadString(vehicle ? 6119 : 5379);
        last = LoadString(5382);
        offered = -1;
    } else if (generic >= 0) {
        first = LoadString(vehicle ? 6119 : 5379);
        middle = WithResolution(5383, chosen);
        last = LoadString(5380);
        offered = generic;
    } else {
        first = LoadString(vehicle ? 6119 : 5379);
        last = LoadString(vehicle ? 6120 : 5384);
        offered = -2;
    }
    CCockpitArtDlg dlg;
    // The middle sentence exists only for generic art at another level, so its separating spaces
    // are added with it.
    dlg.m_strMessage = first + (middle.empty() ? "" : "  " + middle) + "  " + last + "\r\n" + LoadString(5385);
    dlg.m_nResolution = static_cast<int16_t>(offered);
    // No art at all offers neither choice: only Cancel ends the dialog, and the flight stays.
    if (dlg.DoModal() != IDOK || offered == -2) return 0;
    // With -1 the globals keep the chosen level, since the generic art needs no scaling.
    if (offered >= 0) {
        // Scale Artwork: the flight takes the offered level.
        g_ArtDetailOverride = 1;
        g_ArtDetailInUse = offered;
    }
    return 1;
}
