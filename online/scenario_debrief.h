// The scenario debrief: a picture popup that shows the outcome of a scenario mission the
// host sends as (16,7), the debrief text on the left and the player's kill board on the
// right, and writes both to "scenario.txt" in the program folder at its first paint.
//
// The message is read into a ScenarioDebrief by ReadScenarioDebrief, and the file's text
// made by ScenarioDebriefFileText: plain functions the tests drive.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/dib_popup.h"
#include "frontend/grid_box.h"
#include "net/host_message.h"

struct ScenarioDebrief {
    int16_t pairing = 0;
    std::string firstSide, secondSide;
    bool outcomeAvailable = false;
    int32_t points = 0;
    int16_t sorties = 0, victories = 0, assists = 0, bombHits = 0;
    // First side's victories, losses and bombing percent, then the second side's.
    int16_t totals[6] = {};
    std::vector<std::string> lines;
};

// The side names of a pairing (0..7; "??" for both otherwise).
std::pair<std::string, std::string> ScenarioSideNames(int32_t pairing);
// The outcome text of a flags byte, with the side names.
std::string ScenarioOutcomeText(int32_t flags, const std::string& firstSide, const std::string& secondSide);
// Reads (16,7) from the read position after the id; false (and a line in the error log)
// for a message cut short, which leaves *out as it was.
bool ReadScenarioDebrief(CHostMessage& message, ScenarioDebrief* out);

struct KillBoardLine {
    std::string label, value;
    bool heading = false;  // a side's name
};
// The kill board's rows: the player's five, and with the outcome each side's name and its
// three rows.
std::vector<KillBoardLine> ScenarioKillBoard(const ScenarioDebrief& debrief);
// What "scenario.txt" holds.
std::string ScenarioDebriefFileText(const ScenarioDebrief& debrief);
// Each line cut at blanks into lines of at most `width` characters (a word longer than
// that is cut).
std::vector<std::string> WrapAtBlanks(const std::vector<std::string>& lines, int32_t width);

class CScenarioDebriefView : public CGridBox {
public:
    void OnDebriefMessage(CHostMessage message);
    const ScenarioDebrief& Debrief() const { return m_debrief; }
    bool WrapDone() const { return m_bWrapDone != 0; }
    // The first paint after a message: the file written, the lines wrapped into the rows.
    void Prepare();

private:
    ScenarioDebrief m_debrief;
    int32_t m_bWrapDone = 0;
};

class CScenarioDebriefWnd : public CDibPopupWnd {
public:
    static constexpr UINT kCmdHelpSpot = 148, kCmdBack = 151, kCmdMore = 152, kCmdHelp = 1094, kCmdClose = 2;
    static constexpr const char* kFileName = "scenario.txt";

    CScenarioDebriefWnd();
    ~CScenarioDebriefWnd() override;
    void OnDebriefMessage(CHostMessage message);
    int Create(CWnd* parent);
    int InitPicture() override;
    void EndPopup() override;
    void HidePopup() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool DestroyWindow() override;
    CScenarioDebriefView& View() { return m_view; }
    bool Created() const { return m_bCreated != 0; }

private:
    CScenarioDebriefView m_view;
    int32_t m_bCreated = 0;
};

// A popup of width x height centred on the front-end view, over parent.
bool CreateCentredPopup(CDibPopupWnd& wnd, int width, int height, CWnd* parent);

// The debrief window as the rooms open it on (16,7) (installed by the program's online rooms).
void InstallScenarioDebrief();
// Where the debrief file goes.
std::string ScenarioDebriefPath();
