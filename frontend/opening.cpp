/*
 * Plays the opening as a small state machine driven by the document's heartbeat: a picture is
 * faded in, held and faded out, title first and credits second, and then the offline front end
 * opens. The view loads and shows the first picture and starts its fade; the document does the
 * same for the second. Both work on the shared g_Palette, and the times come from g_MainTimer,
 * which each successful picture load resets. Any early end just sets a flag, and the next
 * heartbeat does the leaving.
 */
#include "frontend/opening.h"

#include <cstdio>

#include "core/data_file.h"
#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "platform/base/files.h"
#include "platform/base/lz32.h"
#include "screen/fade_palette.h"

namespace {
bool g_videoPlaying = false;
}  // namespace

void StopVideo() { g_videoPlaying = false; }

COpenDoc::COpenDoc() {}

COpenDoc::~COpenDoc() {
    if (g_pCurrentDoc == this) g_pCurrentDoc = nullptr;
    if (g_System.GetDocument() == this) g_System.SetDocument(nullptr);
}

// The sequence starts in the fading-in state because the view begins the title's fade itself. A
// fade of 40 steps, each at least 25 timer units after the last, takes about 40 * 25 = 1000 units,
// against a hold of 3000.
bool COpenDoc::OnNewDocument() {
    if (!CSRDoc::OnNewDocument()) return false;
    g_System.SetDocument(this);
    g_System.SetNextDocument(kDocOpening);
    g_pCurrentDoc = this;
    m_nState = kTitle;
    m_nHoldTime = 3000;
    m_nFadeSteps = 40;
    m_nStepInterval = 25;
    m_bFadingOut = 0;
    m_bFadingIn = 1;
    m_nLastStep = 0;
    return true;
}

// The file depends on the state, so the state must be set before the call: kTitle at resolution 1
// gives "titldrv0.DIB", kCredits at resolution 2 gives "credits1.DIB". A state without a picture,
// a failed read or a failed timer reset gives null.
std::unique_ptr<CDIB> COpenDoc::LoadPicture(CFadePalette* palette, int flag) {
    const char* base = m_nState == kTitle ? "titldrv" : m_nState == kCredits ? "credits" : nullptr;
    if (!base) return nullptr;
    const int res = g_User.GetScreenResolution();
    const std::string name = std::string(base) + (res == 1 ? "0.DIB" : res == 2 ? "1.DIB" : "2.DIB");
    CFile file;
    int lz = -1, error = 0;
    const int opened = g_System.OpenDataFile(kDirPictures, name, &file, &lz, CFile::modeRead, 1, CSystem::kNamePlain,
                                             1, CSystem::kCdSearch, &error);
    auto dib = std::make_unique<CDIB>();
    int ok = 0;
    // A result of 2 means a compressed file read through the LZ handle; 1 means a plain file,
    // which is closed and opened again because ReadFile takes a stdio stream.
    if (opened == 2) {
        ok = dib->ReadCompressedFile(lz, palette, flag, flag);
        LZClose(lz);
    } else if (opened == 1) {
        const std::string path = file.GetFilePath();
        file.Close();
        if (std::FILE* f = std::fopen(platform::ToHostPath(path).c_str(), "rb")) {
            ok = dib->ReadFile(f, palette, 0, 0);
            std::fclose(f);
        }
        if (ok && palette) palette->Realize(1, 1);
    }
    if (!ok) return nullptr;
    if (!g_MainTimer.Reset()) return nullptr;
    m_nHoldStart = g_MainTimer.GetElapsed();
    return dib;
}

void COpenDoc::Heartbeat() {
    if (m_bEnded) {
        End();
        return;
    }
    // The high digit of the state is its kind: 0x11 and 0x12 (title, credits) step the fades, 0x23
    // (video) waits, and 0x30 (finished) falls to the default and leaves.
    switch (m_nState & 0xF0) {
        case 0x10: StepSequence(); break;
        case 0x20: break;
        default: LeaveToDocument(kDocOffline); break;
    }
}

void COpenDoc::StepSequence() {
    if (!m_bFadingIn && !m_bFadingOut) IsFull();
    else if (m_bFadingOut) FadingOut();
    else FadingIn();
}

int COpenDoc::IsFull() {
    // The difference is unsigned, so it stays right when the timer's count wraps. If the fade
    // cannot begin, no flag changes and the next heartbeat tries again.
    if (g_MainTimer.GetElapsed() - m_nHoldStart >= m_nHoldTime) {
        RGBTRIPLE black{};
        if (!g_Palette.BeginFadeOut(black, m_nFadeSteps)) return 0;
        m_bFadingOut = 1;
    }
    return 1;
}

int COpenDoc::FadingIn() {
    const uint32_t now = g_MainTimer.GetElapsed();
    if (now - m_nLastStep >= m_nStepInterval) {
        m_nLastStep = now;
        // A result of 0 or less means the fade is complete. The hold is timed from this moment, so
        // the slowness of a fade does not shorten it.
        if (g_Palette.FadeInStep() <= 0) {
            m_nHoldStart = now;
            m_bFadingIn = 0;
            m_bFadingOut = 0;
        }
    }
    if (m_pView) {
        m_pView->UpdateColorTable();
        m_pView->Refresh();
    }
    return 1;
}

int COpenDoc::FadingOut() {
    const uint32_t now = g_MainTimer.GetElapsed();
    bool shown = false;
    if (now - m_nLastStep >= m_nStepInterval) {
        m_nLastStep = now;
        if (g_Palette.FadeOutStep() <= 0) {
            if (m_nState == kTitle) {
                // The state moves on before LoadPicture, which chooses the file by it.
                m_nState = kCredits;
                if (m_pView) m_pView->Clear();
                std::unique_ptr<CDIB> pic = LoadPicture(&g_Palette, 1);
                if (pic) {
                    int w, h;
                    g_User.GetScreenSize(&w, &h);
                    if (m_pView) m_pView->ShowDib(&g_Palette, pic.get(), w, h);
                    RGBTRIPLE black{};
                    if (!g_Palette.BeginFadeIn(black, m_nFadeSteps)) return 0;
                    pic.reset();
                    // The first step is taken at once, and the step time is read afresh because
                    // LoadPicture has reset the timer.
                    g_Palette.FadeInStep();
                    m_bFadingOut = 0;
                    m_bFadingIn = 1;
                    m_nLastStep = g_MainTimer.GetElapsed();
                    shown = true;
                } else {
                    // Without a credits picture the sequence ends here; the flag makes the next
                    // heartbeat call End.
                    m_nState = kFinished;
                    m_bEnded = 1;
                }
            } else if (m_nState == kCredits) {
                StartVideo();
            } else {
                m_nState = kFinished;
                m_bEnded = 1;
            }
        }
    }
    if (m_pView) {
        m_pView->UpdateColorTable();
        m_pView->Refresh();
    }
    (void)shown;
    return 1;
}

void COpenDoc::StartVideo() {
    m_nState = kVideo;
    ShowCursor(false);
    if (m_pView) m_pView->Clear();
    // The opening film is not shown: this program has no video player, so the sequence
    // ends without it.
    m_nState = kFinished;
    m_bEnded = 1;
}

void COpenDoc::End() {
    if (m_bVideo) {
        StopVideo();
        m_bVideo = false;
    }
    if (m_pView) m_pView->Clear();
    ShowCursor(true);
    LeaveToDocument(kDocOffline);
    ShowCursor(true);
}

COpenView::COpenView() {
    BindMessage(WM_CHAR, [this](WPARAM ch, LPARAM) -> LRESULT {
        // 27 is the Escape key. The handler only asks for the end, so the change of document
        // happens in the heartbeat and not inside the view's own message.
        if (ch == 27 && m_pDoc) {
            if (!m_pDoc->IsVideoPlaying() && GetOffscreenDib()) Clear();
            m_pDoc->EndSequence();
        }
        return 0;
    });
    BindMessage(kMsgViewNotify, [this](WPARAM w, LPARAM l) -> LRESULT {
        if ((w == 1 || l == 525) && m_pDoc) m_pDoc->EndSequence();
        return 1;
    });
    BindMessage(WM_SETCURSOR, [](WPARAM, LPARAM) -> LRESULT {
        ::SetCursor(LoadStandardCursor(IDC_ARROW));
        return 1;
    });
}

COpenView::~COpenView() {
    // Cleared only while this view is still the registered one, so a newer view is left in place.
    if (g_System.GetView() == this) g_System.SetView(nullptr);
}

void COpenView::OnInitialUpdate() {
    m_pDoc = dynamic_cast<COpenDoc*>(GetDocument());
    if (!m_pDoc) return;
    // The document draws its fades and the second picture through this pointer, and skips the
    // drawing while it is null.
    m_pDoc->m_pView = this;
    int w, h;
    g_User.GetScreenSize(&w, &h);
    std::unique_ptr<CDIB> pic = m_pDoc->LoadPicture(&g_Palette, 1);
    if (!pic) {
        // No title: the sequence begins with the credits.
        m_pDoc->SetState(COpenDoc::kCredits);
        pic = m_pDoc->LoadPicture(&g_Palette, 1);
    }
    if (pic) {
        ShowDib(&g_Palette, pic.get(), w, h);
        RGBTRIPLE black{};
        if (!g_Palette.BeginFadeIn(black, m_pDoc->GetFadeSteps())) return;
        g_Palette.FadeInStep();
        UpdateColorTable();
        Refresh();
    } else {
        // With neither picture there is nothing to fade: kFinished sends the next heartbeat
        // straight to the offline front end.
        m_pDoc->SetState(COpenDoc::kFinished);
    }
    g_System.SetView(this);
}
