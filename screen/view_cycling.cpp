/*
 * Steps the view through the aircraft IsPlaneInViewRange accepts, measured from slot 0 and not
 * from the aircraft being viewed. ViewNextPlaneInRange searches, clears the panning, stores the
 * new slot in g_viewedAircraft and posts a message with the name from the installed namer, or the
 * slot number if there is none.
 */
#include "screen/view_cycling.h"

#include <cstdio>

#include "render/camera.h"
#include "screen/fly_mouse.h"
#include "screen/flight_strings.h"
#include "screen/message_lines.h"
#include "sim/model/aircraft_table.h"

namespace {

ViewedPlaneNamer g_namer;
constexpr int64_t kViewRangeSquared = 25000000;  // 5000 yards
constexpr int kSwitchingText = 10431;            // "Switching to %s."

}  // namespace

void SetViewedPlaneNamer(ViewedPlaneNamer namer) { g_namer = std::move(namer); }

int IsPlaneInViewRange(int slot) {
    const Aircraft* own = g_aircraft[0];
    if (slot < 0 || slot >= kAircraftSlots || !own) return 0;
    const Aircraft* a = g_aircraft[static_cast<size_t>(slot)];
    if (!a || !(a->flags & kAircraftInUse) || a->country != own->country) return 0;
    // Fine units to world units (arithmetic shift), world units to yards (x 2 / 3).
    const int64_t dx = static_cast<int64_t>((a->fineX - own->fineX) >> 4) * 2 / 3;
    const int64_t dy = static_cast<int64_t>((a->fineY - own->fineY) >> 4) * 2 / 3;
    // Comparing squares avoids a root. The sum needs 64 bits, since 50000 yards already squares to
    // 2500000000, past the 32-bit limit.
    return dx * dx + dy * dy <= kViewRangeSquared ? 1 : 0;
}

void ResetViewedPlane() {
    g_viewedAircraft = 0;
    g_ViewState.panPitch = g_ViewState.panHeading = 0;
    ResetPanningClock();
}

void ViewNextPlaneInRange() {
    const int n = g_numAircraft < kAircraftSlots ? g_numAircraft : kAircraftSlots;
    if (n <= 0) return;
    const int start = g_viewedAircraft >= 0 && g_viewedAircraft < n ? g_viewedAircraft : 0;
    int slot = start;
    // Ends at start at the latest, so a search that finds nothing still stops after one round.
    do {
        slot = (slot + 1) % n;
        if (IsPlaneInViewRange(slot)) break;
    } while (slot != start);
    if (slot == start) return;
    // The reset must come first, because it sets g_viewedAircraft to 0.
    ResetViewedPlane();
    g_viewedAircraft = static_cast<int16_t>(slot);
    const char* format = LoadedFlightString(kSwitchingText);
    char text[128];
    std::snprintf(text, sizeof text, *format ? format : "Switching to %s.",
                  g_namer ? g_namer(slot).c_str() : std::to_string(slot).c_str());
    AddMessageLineText(text, 1);
}
