// The debrief windows: a 640 x 480 picture popup over the briefing room (or the Main
// Airfield) with the paged DEBRIEFING text and the KILL BOARD of the flight (the campaign's
// adds its totals), and hot spots to page, fly again, go on, save the campaign or leave.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/dib_popup.h"
#include "offline/offline_road.h"

// Splits a line wider than `width` after the last whole word (a word runs up to and with its
// blank) that fits: true with the head and the rest; false when the line fits or its first
// word alone is wider (the line stays whole).
bool SplitDebriefLine(const std::string& line, int32_t width, const std::function<int32_t(const std::string&)>& measure,
                      std::string* head, std::string* rest);
// Wraps every line to the width, the rest of a split line going on as the next line.
void WrapDebriefLines(std::vector<std::string>& lines, int32_t width,
                      const std::function<int32_t(const std::string&)>& measure);

// The panels of a page for a front-end line height H and character width W.
struct DebriefLayout {
    RECT text{};       // the DEBRIEFING lines
    RECT board{};      // the KILL BOARD
    int32_t wrapWidth = 0;
    int32_t linesPerPage = 1;
    int32_t rowStep = 0;
    int32_t valueLeft = 0;
};
DebriefLayout DebriefLayoutFor(bool campaign, int32_t lineHeight, int32_t charWidth);
// The last page of n lines (0 for none).
int32_t DebriefLastPage(int32_t lines, int32_t linesPerPage);

// The kill board's rows: label and value ("" for a heading), in order.
std::vector<std::pair<std::string, std::string>> DebriefKillBoardRows(const OfflineDebrief& d);

// The page of a debrief window. One page class serves the mission debrief
// (CMissionDebriefPage) and the campaign debrief (CCampaignDebriefPage, with the campaign
// totals), by the debrief's campaign flag.
class CDebriefPage : public CDIBWnd {
public:
    CDebriefPage();
    std::unique_ptr<gfx::Canvas32> Render();
    void NextPage();
    void PrevPage();

    // Posted by the first paint: the top ten is offered after the paint, not inside it.
    static constexpr UINT kMsgOfferTopTen = WM_APP + 46;

    OfflineDebrief m_debrief;
    bool m_bOffered = false;
    int32_t m_page = 0;
    int32_t m_lastPage = 0;
    bool m_bWrapped = false;

private:
    LRESULT OnPaintPage(WPARAM, LPARAM);
    LRESULT OnOfferTopTen(WPARAM, LPARAM);
    gfx::Font m_font = gfx::Font::Points("Arial", 9);
};

// The debrief window; as the page, one class serves the mission debrief (CMissionDebriefWnd)
// and the campaign debrief (CCampaignDebriefWnd).
class CDebriefBaseWnd : public CDibPopupWnd {
public:
    static constexpr UINT kCmdHelp = 150, kCmdHelpKey = 1094, kCmdBack = 151, kCmdMore = 152, kCmdHighScores = 121,
                          kCmdSave = 154, kCmdFlyAgain = 155;
    static constexpr int32_t kWidth = 640, kHeight = 480;

    explicit CDebriefBaseWnd(const OfflineDebrief& debrief);
    ~CDebriefBaseWnd() override;
    // Creates the window centred on the screen over the front-end view.
    int Create();
    int InitPicture() override;
    void HidePopup() override;  // IDOK
    void EndPopup() override;   // IDCANCEL
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    bool Campaign() const { return m_page.m_debrief.campaign; }
    CDebriefPage m_page;
    int32_t m_bCreated = 0;
    // The sixth hot spot of the mission debrief: 5764 over the briefing room, 6193 over the
    // Main Airfield, 0 (none) elsewhere.
    UINT m_nLeaveText = 0;
};

// The debrief window on screen (null when none).
CDebriefBaseWnd* OpenDebriefWindow();
