// Start-up steps of the preference groups that are not built yet. Each group moves its step
// into its own file (user_flight.cpp, user_sound.cpp, user_controls.cpp) and deletes it
// here. Until then a step reads only what the start-up log needs.
#include "core/user.h"

void CUser::LoadTextSettings() {}

void CUser::LoadNoiseFilter() {}

void CUser::ApplyFlightWindowSize(int width, int height) {
    m_flightWindowType = (width == 1024 && height == 768) ? 3 : (width == 800 && height == 600) ? 2 : 1;
    static constexpr int kWidths[3] = {640, 800, 1024};
    static constexpr int kHeights[3] = {480, 600, 768};
    m_flightWindowWidth = kWidths[m_flightWindowType - 1];
    m_flightWindowHeight = kHeights[m_flightWindowType - 1];
}

void CUser::LoadSoundSettings() {}

void CUser::LoadSafeMode() {}

void CUser::LoadScreenModes() {
    m_levelSettings = ProfileInt("ScreenModes", "LevelSettings", 3);
    m_artDetail = ProfileInt("ScreenModes", "ArtDetail", 3);
    m_viewCache = ProfileInt("ScreenModes", "ViewCache", 1);
}

void CUser::LoadControllerSetups() {}

void CUser::LoadFlightSettings() {}
