// The cockpit art on the flight screen: the choice of the art view for the current view
// direction, the cache of decoded art pages (one surface each, filled round robin) and the
// colour-keyed copy of the current page over the outside view.
#pragma once

#include <cstdint>

class CDDView;

constexpr int kMaxArtPages = 12;

extern int32_t g_ViewIndex;        // entry of the view direction table
extern int32_t g_ViewPitch, g_ViewHeading, g_ViewRoll;
extern int32_t g_DrawnHeading;     // with g_DrawnPitch: the direction whose art is on screen
extern int32_t g_WantedArtView;    // -1 none
extern int32_t g_ArtViewChanged;
extern int32_t g_ArtPageViews[kMaxArtPages];
extern int32_t g_CurrentArtPage, g_NextArtPage;
extern int32_t g_ArtInUse;
extern int32_t g_CockpitShown;     // 1 at start; the cockpit command toggles it
extern int32_t g_MapMode;
extern int32_t g_ArtDrawn;
extern int32_t g_ArtPagesDecoded;  // pages decoded since the flight began (a test counter)

// Sets the view direction, g_LookingAway and g_WantedArtView for g_ViewIndex.
void SelectCockpitArtView();
// Every art page empty and the drawn direction forgotten: the next frame decodes again.
void InvalidateFlightScreen();
// Fills a page for the wanted view when the direction changed and no page holds it, then
// copies the current page colour-keyed over the 3D window of surface 3 (shifted down by the
// view's vertical delta). False when the frame is to be abandoned (a failed lock or blit).
bool ComposeCockpitArt(CDDView* view);
