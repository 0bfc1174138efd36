/*
 * Runs a full-screen picture with a piece of music as a modal dialog. SetUp calls Prepare, which
 * loads the picture and starts the sound, then the dialog, whose OnInitDialog starts the timers;
 * the step timer keeps the sound manager updated and the close timer ends the dialog. StopSounds
 * undoes the sound setup and can be reached from SetUp, WM_DESTROY and the destructor, with
 * m_bSoundsStopped letting only the first call through.
 */
#include "offline/campaign_end.h"

#include "core/system.h"
#include "core/user.h"
#include "frontend/sound_manager.h"

std::string g_EndSoundPath;

namespace {

const DialogResource kCampaignEndDialog{0, "", {}};

// The sound data file of the endings (quality digit 0) in a folder.
std::string EndSoundFileIn(const std::string& dir) {
    std::string path = dir;
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + "ENDCPHQ0.QTB";
}

}  // namespace

CampaignEndTiming CampaignEndTimingFor(int32_t ending) {
    switch (ending) {
        case 1: return {"END1", 23000};
        case 2: return {"END2", 24000};
        case 3: return {"END3", 35000};
        default: return {};
    }
}

// "end0.dib" with size class 2 becomes "end1.dib". A name without a dot, or with nothing before
// it, comes back unchanged.
std::string CampaignEndPictureName(const std::string& picture, int32_t sizeClass) {
    std::string name = picture;
    const size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0) name[dot - 1] = sizeClass == 1 ? '0' : sizeClass == 2 ? '1' : '2';
    return name;
}

CCampaignEndDlg::CCampaignEndDlg() : CDialog(kCampaignEndDialog) {
    BindMessage(WM_PAINT, &CCampaignEndDlg::OnPaintEnd);
    // Reports the background as erased, which avoids a flash before the picture covers the window.
    BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    BindMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
        OnTimerTick(id);
        return 0;
    });
    BindMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        StopSounds();
        return 0;
    });
}

CCampaignEndDlg::~CCampaignEndDlg() { StopSounds(); }

bool CCampaignEndDlg::Prepare(const std::string& picture, int32_t ending) {
    m_nEnding = ending;
    m_strPicture = CampaignEndPictureName(picture, g_User.GetScreenResolution());
    // The picture comes first, so that a failure returns before the music or the sound file is
    // touched.
    if (!m_picture.Load(m_strPicture)) return false;
    int32_t sw = 1024, sh = 768;
    g_System.GetScreenSize(&sw, &sh);
    // Corners are inclusive: 1024 x 768 gives 0, 0, 1023, 767, and OnInitDialog adds the 1 back
    // for the window.
    m_rcScreen = RECT{0, 0, sw - 1, sh - 1};
    RoomSound& sound = GetSound();
    sound.SetMusicState(-2);
    sound.SetMasterVolume(126);
    g_EndSoundPath = EndSoundFileIn(g_System.GetDir(kDirSounds));
    if (!sound.LoadSoundFile(g_EndSoundPath)) {
        // The CD's copy; without a sound card the screen goes on silently.
        g_EndSoundPath = EndSoundFileIn(g_System.GetCdDir(kDirSounds));
        sound.LoadSoundFile(g_EndSoundPath);
    }
    const CampaignEndTiming t = CampaignEndTimingFor(ending);
    if (!t.piece.empty()) sound.LoadSample(g_EndSoundPath, t.piece, kEndSample, 126, -1, -1);
    sound.PlaySample(kEndSample);
    m_bSoundsStopped = false;
    return true;
}

int CCampaignEndDlg::SetUp(const std::string& picture, int32_t ending) {
    if (!Prepare(picture, ending)) return 2;
    const int result = DoModal();
    StopSounds();
    return result;
}

bool CCampaignEndDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    MoveWindow(RECT{0, 0, m_rcScreen.right + 1, m_rcScreen.bottom + 1});
    const CampaignEndTiming t = CampaignEndTimingFor(m_nEnding);
    if (t.closeMs) m_closeTimer = SetTimer(kCloseTimer, t.closeMs);
    m_stepTimer = SetTimer(kStepTimer, kStepMs);
    return true;
}

void CCampaignEndDlg::OnTimerTick(UINT_PTR id) {
    if (id == kCloseTimer) {
        KillTimer(kCloseTimer);
        KillTimer(kStepTimer);
        // Zeroed ids tell StopSounds that the timers are already gone.
        m_closeTimer = m_stepTimer = 0;
        EndDialog(IDOK);
    } else if (id == kStepTimer) {
        GetSound().Update();
    }
}

void CCampaignEndDlg::StopSounds() {
    if (m_bSoundsStopped) return;
    m_bSoundsStopped = true;
    if (m_closeTimer || m_stepTimer) {
        KillTimer(kCloseTimer);
        KillTimer(kStepTimer);
        m_closeTimer = m_stepTimer = 0;
    }
    RoomSound& sound = GetSound();
    sound.Panic();
    // The sample stops before its file is unloaded; g_EndSoundPath still names the copy Prepare
    // chose, from the sounds folder or the CD.
    sound.StopSample(kEndSample);
    sound.UnloadSoundFile(g_EndSoundPath);
    sound.SetMusicState(-1);
}

LRESULT CCampaignEndDlg::OnPaintEnd(WPARAM, LPARAM) {
    const RECT src{0, 0, m_picture.GetWidth() - 1, m_picture.GetHeight() - 1};
    m_picture.Paint(*this, m_rcScreen, src, 1);
    return 0;
}
