// The campaign's closing screens and the promotion: one picture over the whole screen with
// its piece of music from "ENDCPHQ0.QTB", closing by itself after the ending's time (Enter
// or Esc close it at once). Without a sound card it goes on silently.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/dlg_dib.h"
#include "platform/ui/dialog.h"

// The piece of an ending ("END1".."END3") and the time the screen stays (ms); no piece and
// 0 (no closing timer) for any other ending.
struct CampaignEndTiming {
    std::string piece;
    uint32_t closeMs = 0;
};
CampaignEndTiming CampaignEndTimingFor(int32_t ending);
// The picture's name with the resolution digit of the screen size class in place of the
// character before the '.': '0' for class 1 (640 x 480), '1' for class 2, '2' otherwise.
std::string CampaignEndPictureName(const std::string& picture, int32_t screenSizeClass);

class CCampaignEndDlg : public CDialog {
public:
    static constexpr int kEndSample = 58;
    static constexpr UINT_PTR kCloseTimer = 1, kStepTimer = 2;
    static constexpr uint32_t kStepMs = 50;

    CCampaignEndDlg();
    ~CCampaignEndDlg() override;
    // Shows the picture with the ending's music and runs the dialog: 2 when the picture
    // cannot be read (nothing shown or played), else the dialog's result.
    int SetUp(const std::string& picture, int32_t ending);
    // Loads the picture and starts the music, without running the dialog (SetUp runs both).
    bool Prepare(const std::string& picture, int32_t ending);

    bool OnInitDialog() override;
    // The timers' work (WM_TIMER).
    void OnTimerTick(UINT_PTR id);
    // The dialog's end (WM_DESTROY): the sounds stopped, the file unloaded, the music back.
    void StopSounds();

    CDlgDib m_picture;
    std::string m_strPicture;
    int32_t m_nEnding = 0;
    UINT_PTR m_closeTimer = 0, m_stepTimer = 0;
    RECT m_rcScreen{};
    bool m_bSoundsStopped = true;

private:
    LRESULT OnPaintEnd(WPARAM, LPARAM);
};

// The sound data file of the endings in play ("" until one ran).
extern std::string g_EndSoundPath;
