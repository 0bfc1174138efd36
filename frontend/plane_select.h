// The plane selection popup (dialog 159): a grid of aircraft-type tiles over its owner
// window, a silhouette picture and a caption each; the player points at a tile and clicks it
// to choose the type to fly. In the category view four tiles stand for the Second World
// War, the First, the jets and the vehicles; a click on one opens that category. The chosen
// type is stored with CUser::SetPlane.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

inline constexpr int kPlaneTypes = 62;

// Which types a mode shows (no type mask: by the capability words; with one: the mask bit
// and the mode's rule). Types flagged 0x4000 are never shown. Mode -1 is the category
// view: its four representative types 2, 15, 23 and 30.
struct PlaneSelectFilter {
    int mode = -1;
    bool masked = false;
    uint32_t maskLow = 0, maskHigh = 0;  // types 0..31, types 32..61
};
bool PlaneSelectShows(const PlaneSelectFilter& filter, int type);
// The category a type opens from the category view: 5 Second World War, 2 First World War,
// 1 jets, 3 vehicles.
int PlaneSelectCategory(int type);

struct PlaneTile {
    int type = 0;
    RECT rect{};
};
// The tiles of the shown types over an owner of w x h pixels: the category view in type
// order on a k x k grid; otherwise aircraft, then bombers and transports (capability 0x10
// or 0x40), then vehicles, each group from the first cell of a new row, in display order.
std::vector<PlaneTile> LayoutPlaneTiles(const std::vector<int>& shown, bool categoryView, int w, int h);

class CPlaneSelectDlg;

// The dialog's resource, made for its owner's size before the dialog itself.
struct PlaneSelectResource {
    explicit PlaneSelectResource(int width, int height);
    DialogResource resource;
};

class CPlaneSelectDlg : private PlaneSelectResource, public CDialog {
public:
    static constexpr int kTiles = 1000;  // the picture control holding the grid
    // Without a type mask; the availability words come types 32..61 first.
    CPlaneSelectDlg(int16_t mode, uint32_t availableHigh, uint32_t availableLow, CWnd* owner);
    CPlaneSelectDlg(int16_t mode, uint32_t maskHigh, uint32_t maskLow, uint32_t availableHigh, uint32_t availableLow,
                    CWnd* owner);
    ~CPlaneSelectDlg() override;
    bool OnInitDialog() override;

    // The pointer at (x, y) and a click there, in the grid's pixels.
    void PointAt(int x, int y);
    void ClickAt(int x, int y);

    int Mode() const { return m_filter.mode; }
    const std::vector<PlaneTile>& Tiles() const { return m_tiles; }
    // -1 hidden, 0 shown but not available, 1 available, 2 highlighted.
    int TypeState(int type) const;
    // The caption of a tile's type: its name, or its category in the category view.
    std::string Caption(int type) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    // Lays out the tiles and marks the available ones; false (the dialog ends with Cancel)
    // when nothing is shown or nothing is available, after its message.
    bool Reset();
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouse(UINT msg, WPARAM wParam, LPARAM lParam);
    PlaneSelectFilter m_filter;
    uint32_t m_availLow = 0, m_availHigh = 0;
    int m_width = 0, m_height = 0;
    std::array<int, kPlaneTypes> m_state{};
    std::vector<PlaneTile> m_tiles;
    int m_highlight = -1;  // index into m_tiles
};

// Before a flight: whether cockpit art exists for `type` at the user's art detail, at another
// detail (the flight scales it) or as another type's generic art. With `allowDialog` (and the
// warnings not turned off) the "Cockpit Art Not Available" dialog explains the fallback and
// lets the player go on or cancel; without it a fallback is taken silently. No art at all is
// refused with a message. 1 to go on with the flight, 0 to stay. A level other than the
// preferred one is handed to the flight in g_ArtDetailOverride and g_ArtDetailInUse.
int CheckCockpitArt(int16_t type, int allowDialog);
