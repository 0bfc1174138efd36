// The top ten board: the ten best offline flight scores with the mission's title, the
// player's initials and the date, kept in the profile ("TopScore1".."TopScore10"); the
// "High Score!" dialog that asks for the initials after a debriefing whose score enters it,
// and the board's window ("topten__.dib").
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "frontend/dib_popup.h"
#include "platform/ui/dialog.h"

struct TopTenEntry {
    std::string title, initials, date;
    int32_t score = -1;  // -1: an empty row
};

class TopTenTable {
public:
    // Loads the rows from the profile when row 1 is empty (up to the first row without a
    // score); true when the score would enter the board (greater than row 10's).
    bool Read(int32_t score);
    // Puts the score in (below every row of the same score), row 10 dropping out, dated
    // `today`, and writes the rows back up to the first empty one.
    void Write(int32_t score, const std::string& title, const std::string& initials, const std::tm& today);
    // The row where a score goes (0-based; 10 when it does not enter).
    int32_t InsertPosition(int32_t score) const;
    const std::array<TopTenEntry, 10>& Rows() const { return rows_; }
    void Clear() { rows_ = {}; }

private:
    std::array<TopTenEntry, 10> rows_{};
};

// The date of a row: month/day/year, month and day blank-padded to two places, the year
// with its four digits (" 3/ 5/1998"). Rows written with a two-digit year read as they are.
std::string TopTenDate(const std::tm& day);

// The table of the run.
TopTenTable& GlobalTopTen();

// What the High Score! dialog answered: OK, the initials and the show-board flag.
struct HighScoreAnswer {
    bool ok = false;
    std::string initials;
    bool showBoard = false;
};
using HighScorePrompt = std::function<HighScoreAnswer(const std::string& initials, bool showBoard)>;

// What an offer did.
enum class TopTenOffer { None, NotEntered, Failure, Asked, Cancelled, Recorded, NotRecorded };

// Offers the board a flight's score: a total failure never enters; with "Notify" the dialog
// asks (Cancel records nothing), else "KeepScore" records silently with the stored initials
// or never. `showBoard` is set when the player asked to see the board.
TopTenOffer OfferTopTenScore(int32_t score, bool totalFailure, const std::string& title, const HighScorePrompt& prompt,
                             const std::tm& today, bool* showBoard);

// The layout of the board for line height H and character width W: the table rectangle, the
// row step and the six column edges.
struct TopTenLayout {
    RECT table{};
    int32_t rowStep = 0;
    std::array<int32_t, 6> x{};
};
TopTenLayout TopTenLayoutFor(int32_t lineHeight, int32_t charWidth);
// The board window's corner for a screen: 20 pixels right of and below a centred window
// when there is room, doubled margins when the room is less than 20, else the corner.
POINT TopTenWindowCorner(int32_t screenWidth, int32_t screenHeight);

// Dialog 291.
class CHighScoreDlg : public CDialog {
public:
    CHighScoreDlg();
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnNeverShow();

    std::string m_strInitials;
    int m_bShowBoard = 0;

private:
    void StoreChoices();
};

class CTopTenPage : public CDIBWnd {
public:
    CTopTenPage();
    std::unique_ptr<gfx::Canvas32> Render();

private:
    LRESULT OnPaintPage(WPARAM, LPARAM);
    gfx::Font m_font = gfx::Font::Points("Arial", 9);
};

class CTopTenWnd : public CDibPopupWnd {
public:
    CTopTenWnd();
    ~CTopTenWnd() override;
    int Create(CWnd* parent);
    int InitPicture() override;
    void EndPopup() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    CTopTenPage m_page;
    int32_t m_bCreated = 0;
};

// The board of the open debriefing (null when none), made by the first offer.
extern CTopTenWnd* g_TopTenWnd;
// The offer of a debriefing's first paint (nothing when the board object exists): the
// board object made, the score offered with the real dialog.
void OfferTopTen(int32_t score, bool totalFailure, const std::string& title);
// The board shown from a debrief window's High Scores (made with it as parent).
void ShowTopTenBoard(CWnd* parent);
// Frees the board with its debriefing.
void CloseTopTen();
// The board, when it exists and is created, brought to the top (a debrief window shown or
// hidden keeps it in front).
void BringTopTenToFront();
// Replaces the dialog of OfferTopTen (tests); null restores the real one.
void SetHighScorePrompt(HighScorePrompt prompt);
