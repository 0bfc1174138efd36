// The opening sequence: the title and credits pictures, each faded in, held and faded
// out, then the intro video where one exists and a player can show it; then the offline
// front end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frontend/dib_view.h"
#include "frontend/shell.h"

class COpenView;

class COpenDoc : public CSRDoc {
public:
    static constexpr uint32_t kTitle = 0x11, kCredits = 0x12, kVideo = 0x23, kFinished = 0x30;

    COpenDoc();
    ~COpenDoc() override;
    bool OnNewDocument() override;
    void Heartbeat() override;

    // The picture of the current stage, or null.
    std::unique_ptr<CDIB> LoadPicture(CFadePalette* palette, int flag);
    void StepSequence();
    int IsFull();
    int FadingIn();
    int FadingOut();
    int GetFadeSteps() const { return m_nFadeSteps; }
    // Ends the sequence at the next heartbeat.
    void EndSequence() { m_bEnded = 1; }

    uint32_t GetState() const { return m_nState; }
    void SetState(uint32_t state) { m_nState = state; }
    bool IsEnded() const { return m_bEnded != 0; }
    bool IsFadingIn() const { return m_bFadingIn != 0; }
    bool IsFadingOut() const { return m_bFadingOut != 0; }
    bool IsVideoPlaying() const { return m_bVideo; }

    COpenView* m_pView = nullptr;

private:
    void StartVideo();
    void End();

    uint32_t m_nState = 0;
    int32_t m_bEnded = 0;
    bool m_bVideo = false;
    int32_t m_bFadingOut = 0;
    int32_t m_bFadingIn = 0;
    uint32_t m_nHoldTime = 3000;
    uint32_t m_nHoldStart = 0;
    int32_t m_nFadeSteps = 40;
    uint32_t m_nLastStep = 0;
    uint32_t m_nStepInterval = 25;
};

class COpenView : public CDIBView {
public:
    COpenView();
    ~COpenView() override;
    void OnInitialUpdate() override;
    COpenDoc* m_pDoc = nullptr;
};

// Stops the playing video.
void StopVideo();
