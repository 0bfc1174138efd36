/*
 * Turns the host's (16,7) message into a two-column debrief window and a text file.
 * ReadScenarioDebrief parses the message into a ScenarioDebrief; from that record the view makes
 * the wrapped debrief lines and ScenarioKillBoard the board rows, and the file text is built from
 * the same two sources. A message marks the view as not prepared, and Prepare then writes the file
 * and fills the grid once. The factory set up by InstallScenarioDebrief gives the window its
 * message before creating it, so the data is there when InitPicture calls Prepare. g_pOpenDebrief
 * remembers the window on show.
 */
#include "online/scenario_debrief.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <mutex>

#include "core/system.h"
#include "frontend/offline_front.h"
#include "frontend/online_link.h"
#include "online/host_reader.h"
#include "online/kill_board.h"
#include "online/online_room.h"
#include "online/scenario_wizard.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "platform/ui/app.h"

namespace {

const platform::StringResource kDebriefStrings[] = {
    {5633, "  Score: %d points."},
    {5647, "%s was destroyed!"},
    {5660, "%s was not destroyed or damaged."},
    {5669, "Victories:"},
    {5670, "Assists:"},
    {5672, "Losses:"},
    {5677, "Points:"},
    {5755, "More"},
    {5756, "Back"},
    {5764, "Return to\nOperations Room"},
    {6161, "Allies"},
    {6162, "Axis"},
    {6163, "Central Powers"},
    {6164, "United Nations"},
    {6165, "North Koreans"},
    {6166, "Success for the %s, but not a clear victory."},
    {6167, "Victory for the %s."},
    {6168, "Decisive victory for the %s."},
    {6169, "The scenario outcome is not yet available. The debrief will be posted at the end of the mission if "
           "you remain in the arena."},
    {6170, "%s was damaged but not destroyed."},
    {6171, "Finall outcome: %s"},
    {6172, "Outcome so far: %s"},
    {6173, "This mission was scenario frame %d of %d."},
    {6174, "Bomb hits:"},
    {6175, "Bombing:"},
    {6176, "Sorties:"},
    {6177, "A draw."},
};

// Called at the start of the text functions as well as by the window, so they work without a
// window; call_once makes the repeated calls harmless.
void RegisterDebriefStrings() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterBoardStrings();
        RegisterScenarioStrings();  // "none" for a side that bombed nothing
        platform::RegisterDefaultStrings(kDebriefStrings);
    });
}

// The format must hold exactly one %s, and the result is cut at 1023 characters.
std::string FormatText(const char* format, const std::string& text) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, text.c_str());
    return buffer;
}
std::string FormatNumber(const char* format, int32_t value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The group and target lists of one side.
void ReadSide(HostFieldReader& r, std::vector<std::string>& lines) {
    const int16_t groups = r.Byte();
    // The r.Ok() test ends the loop when the message runs out, so a large count cannot add rows
    // past its end.
    for (int16_t g = 0; g < groups && r.Ok(); ++g) {
        lines.push_back(r.ShortString());
        // The label order is the order of the bytes in the message: sorties, victories, losses.
        // Reordering the labels would put the numbers under the wrong names.
        for (const UINT label : {6176u, 5669u, 5672u})
            lines.push_back("  " + OnlineString(label) + FormatNumber("  %d", r.Byte()));
    }
    lines.emplace_back();
    const int16_t targets = r.Byte();
    for (int16_t t = 0; t < targets && r.Ok(); ++t) {
        const std::string name = r.ShortString();
        const int16_t state = r.Byte();
        switch (state) {
            case 0: lines.push_back(FormatText(OnlineString(5660).c_str(), name)); break;
            case 1: lines.push_back(FormatText(OnlineString(6170).c_str(), name)); break;
            case 2: lines.push_back(FormatText(OnlineString(5647).c_str(), name)); break;
            // An unknown state still gets a line, so the target stays visible and the reading goes
            // on in step.
            default: lines.push_back("Target " + name + " ?"); break;
        }
    }
    if (targets > 0) lines.emplace_back();
}

CScenarioDebriefWnd* g_pOpenDebrief = nullptr;

}  // namespace

// Each odd pairing is the even one before it with the sides swapped: 4 gives Allies and Central
// Powers, 5 gives Central Powers and Allies.
std::pair<std::string, std::string> ScenarioSideNames(int32_t pairing) {
    RegisterDebriefStrings();
    static constexpr UINT kNames[8][2] = {{6161, 6162}, {6162, 6161}, {6161, 6162}, {6162, 6161},
                                          {6161, 6163}, {6163, 6161}, {6164, 6165}, {6165, 6164}};
    if (pairing < 0 || pairing > 7) return {"??", "??"};
    return {OnlineString(kNames[pairing][0]), OnlineString(kNames[pairing][1])};
}

// The highest of the bits 4, 2 and 1 picks the wording, and bit 0x10 (first side) wins over bit 8
// (second side). Flags 0x12 give text 6167 with the first side's name; without a level bit or a
// side bit the text is a draw.
std::string ScenarioOutcomeText(int32_t flags, const std::string& firstSide, const std::string& secondSide) {
    RegisterDebriefStrings();
    const UINT level = (flags & 4) ? 6168 : (flags & 2) ? 6167 : (flags & 1) ? 6166 : 0;
    const bool first = (flags & 0x10) != 0, second = (flags & 8) != 0;
    if (level == 0 || !(first || second)) return OnlineString(6177);
    return FormatText(OnlineString(level).c_str(), first ? firstSide : secondSide);
}

// Fields are read strictly in message order into a local record, which reaches *out after the
// final check. The player's own five numbers are present in both kinds of message; the side lists
// and totals are read when the flags byte is not zero.
bool ReadScenarioDebrief(CHostMessage& message, ScenarioDebrief* out) {
    RegisterDebriefStrings();
    HostFieldReader r(message, "CScenarioDebriefView (16,7)");
    ScenarioDebrief d;
    d.pairing = r.Byte();
    std::tie(d.firstSide, d.secondSide) = ScenarioSideNames(d.pairing);
    const int16_t flags = r.Byte();
    d.outcomeAvailable = r.Ok() && flags != 0;
    // The first blank line is a place kept for the score, which the message carries much later;
    // the second separates the heading from the side lists.
    if (d.outcomeAvailable) d.lines = {ScenarioOutcomeText(flags, d.firstSide, d.secondSide), "", ""};
    else d.lines = {OnlineString(6169)};
    d.points = r.Num5();
    d.sorties = r.Byte();
    d.victories = r.Byte();
    d.assists = r.Byte();
    d.bombHits = r.Byte();
    if (d.outcomeAvailable) {
        ReadSide(r, d.lines);
        ReadSide(r, d.lines);
        // All three bytes are read even for a single-frame scenario, because the fields after them
        // depend on the read position.
        const int16_t frame = r.Byte(), frames = r.Byte(), overall = r.Byte();
        if (frames > 1) {
            char text[128];
            std::snprintf(text, sizeof text, OnlineString(6173).c_str(), frame, frames);
            d.lines.push_back(text);
            // Frame 2 of 3 reads "Outcome so far", and frame 3 of 3 uses the final wording.
            d.lines.push_back(FormatText(OnlineString(frame < frames ? 6172 : 6171).c_str(),
                                         ScenarioOutcomeText(overall, d.firstSide, d.secondSide)));
        }
        d.lines.emplace_back();
        // Fills the place kept at index 1. The index holds because everything since has been
        // appended at the end.
        d.lines[1] = FormatNumber(OnlineString(5633).c_str(), r.Num5());
        d.totals[0] = static_cast<int16_t>(r.Num2());
        d.totals[1] = static_cast<int16_t>(r.Num2());
        d.totals[2] = r.Byte();
        d.totals[3] = static_cast<int16_t>(r.Num2());
        d.totals[4] = static_cast<int16_t>(r.Num2());
        d.totals[5] = r.Byte();
        const int16_t extra = r.Byte();
        for (int16_t i = 0; i < extra && r.Ok(); ++i) d.lines.push_back(r.ShortString());
    }
    if (!r.Done()) return false;
    *out = std::move(d);
    return true;
}

std::vector<KillBoardLine> ScenarioKillBoard(const ScenarioDebrief& d) {
    RegisterDebriefStrings();
    std::vector<KillBoardLine> rows = {
        {OnlineString(6176), FormatNumber("%2d", d.sorties)},
        {OnlineString(5669), FormatNumber("%2d", d.victories)},
        {OnlineString(5670), FormatNumber("%2d", d.assists)},
        {OnlineString(6174), FormatNumber("%2d", d.bombHits)},
        {OnlineString(5677), FormatNumber("%4d", d.points)},
    };
    if (!d.outcomeAvailable) return rows;
    for (int side = 0; side < 2; ++side) {
        // Three values per side: side 0 uses totals 0 to 2, side 1 uses totals 3 to 5.
        const int16_t* t = d.totals + 3 * side;
        rows.push_back({side == 0 ? d.firstSide : d.secondSide, "", true});
        rows.push_back({OnlineString(5669), FormatNumber("%2d", t[0])});
        rows.push_back({OnlineString(5672), FormatNumber("%2d", t[1])});
        // A value above 100 is not shown as a percentage but as text 6136, "none"; that text
        // belongs to the scenario strings, which is why they are registered too.
        rows.push_back({OnlineString(6175), t[2] > 100 ? OnlineString(6136) : FormatNumber("%3d%%", t[2])});
    }
    return rows;
}

// Uses the lines as read, before wrapping, so the file does not depend on the character width of
// the display.
std::string ScenarioDebriefFileText(const ScenarioDebrief& d) {
    std::string text;
    for (const std::string& line : d.lines) text += line + "\n";
    text += "\n\nKILL BOARD\n";
    for (const KillBoardLine& row : ScenarioKillBoard(d))
        text += row.heading ? "\n" + row.label + "\n" : row.label + "  " + row.value + "\n";
    return text;
}

std::vector<std::string> WrapAtBlanks(const std::vector<std::string>& lines, int32_t width) {
    // With width 0 the cut below could be 0 and remove nothing, and the loop would never end.
    if (width < 1) width = 1;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::string rest = line;
        while (static_cast<int32_t>(rest.size()) > width) {
            // The search starts at position width itself, so a word that exactly fills the line is
            // kept whole: "hello world" at width 5 gives "hello" and "world".
            size_t cut = rest.rfind(' ', static_cast<size_t>(width));
            // A word too long for the line, or one with just a leading blank before it, is cut
            // hard at the width: "abcdefgh" at 5 gives "abcde" and "fgh".
            if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(width);
            out.push_back(rest.substr(0, cut));
            // The blank at the cut is dropped, since the line break takes its place. The index is
            // valid because cut is at most width, which is below the size here.
            rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
        }
        out.push_back(rest);
    }
    return out;
}

std::string ScenarioDebriefPath() { return g_System.GetDir(1) + "\\" + CScenarioDebriefWnd::kFileName; }

// ---------------------------------------------------------------- the view

void CScenarioDebriefView::OnDebriefMessage(CHostMessage message) {
    ScenarioDebrief d;
    // A message that cannot be read leaves both the earlier debrief and the prepared rows in
    // place.
    if (!ReadScenarioDebrief(message, &d)) return;
    m_debrief = std::move(d);
    m_bWrapDone = 0;
}

void CScenarioDebriefView::Prepare() {
    if (m_bWrapDone) return;
    if (std::FILE* f = std::fopen(platform::ToHostPath(ScenarioDebriefPath()).c_str(), "w")) {
        const std::string text = ScenarioDebriefFileText(m_debrief);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } else {
        // A file that cannot be opened is logged, and the window is filled all the same.
        LogDroppedHostMessage("CScenarioDebriefView: scenario.txt not written");
    }
    const int32_t cw = g_CharWidth > 0 ? g_CharWidth : 8;
    // The width must match the one InitPicture gives column 0. With 8-pixel characters it is (426
    // - 16) / 8 = 51.
    const std::vector<std::string> lines = WrapAtBlanks(m_debrief.lines, (426 - 2 * cw) / cw);
    const std::vector<KillBoardLine> board = ScenarioKillBoard(m_debrief);
    ResetContent();
    // The two columns have independent lengths, so the loop runs to the longer one and the shorter
    // leaves its cells empty.
    for (size_t i = 0; i < std::max(lines.size(), board.size()); ++i) {
        std::string row = i < lines.size() ? lines[i] : "";
        // The kill board's value stands right-aligned after its label.
        if (i < board.size()) row += "\t" + board[i].label + (board[i].value.empty() ? "" : " \x0b" + board[i].value);
        AddRow(row);
    }
    m_bWrapDone = 1;
    if (IsWindow()) Invalidate();
}

// ---------------------------------------------------------------- the window

CScenarioDebriefWnd::CScenarioDebriefWnd() { RegisterDebriefStrings(); }

CScenarioDebriefWnd::~CScenarioDebriefWnd() {
    // The comparison matters when an older window object is freed after a newer one has been
    // registered; the newer pointer must survive.
    if (g_pOpenDebrief == this) g_pOpenDebrief = nullptr;
}

void CScenarioDebriefWnd::OnDebriefMessage(CHostMessage message) { m_view.OnDebriefMessage(message); }

// A 640 x 480 popup on the fallback 1024 x 768 area lands at 192, 144. The position never goes
// below 0, so a popup larger than the view keeps its top left corner visible.
bool CreateCentredPopup(CDibPopupWnd& wnd, int width, int height, CWnd* parent) {
    DibPopupParams p;
    RECT desktop{0, 0, 1024, 768};
    if (CWnd* view = static_cast<CWnd*>(g_System.GetView())) view->GetClientRect(&desktop);
    p.left = std::max<int>(0, (desktop.right - desktop.left - width) / 2);
    p.top = std::max<int>(0, (desktop.bottom - desktop.top - height) / 2);
    p.right = p.left + width;
    p.bottom = p.top + height;
    p.style = WS_VISIBLE;
    p.parent = parent;
    return wnd.Create(p) != 0;
}

int CScenarioDebriefWnd::Create(CWnd* parent) {
    // m_bCreated is set after the popup exists, so a failed creation leaves Created() false.
    if (!CreateCentredPopup(*this, 640, 480, parent)) return 0;
    m_rcDragArea = RECT{0, 0, 640, 39};
    m_bCreated = 1;
    return 1;
}

int CScenarioDebriefWnd::InitPicture() {
    CDibPopupWnd::InitPicture();
    // The fallbacks also keep the column width below from dividing by zero.
    const int32_t th = g_TextHeight > 0 ? g_TextHeight : 16, cw = g_CharWidth > 0 ? g_CharWidth : 8;
    m_view.Create("scndbf__.dib", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480},
                  RECT{cw + 14, th + 40, 625 - cw, 400 - th}, this, 0);
    m_view.SetTextColor(gfx::Rgb(0xBDBDAD));
    m_view.SetTextPageLook(true);
    m_view.SetColumnCount(2);
    m_view.AddColumn(0, (426 - 2 * cw) / cw, "DEBRIEFING", "ScenarioDebriefText");
    m_view.AddColumn(1, 20, "KILL BOARD", "ScenarioDebriefBoard");
    const BoardSpot spots[] = {{{40, 410, 80, 440}, 5754, kCmdHelpSpot},
                               {{100, 410, 150, 440}, 5756, kCmdBack},
                               {{170, 410, 220, 440}, 5755, kCmdMore},
                               {{542, 410, 618, 440}, 5764, kCmdClose}};
    AddBoardSpots(*this, spots);
    // Comes after the columns are set up, because Prepare adds the rows that go into them.
    m_view.Prepare();
    BringWindowToTop();
    return 1;
}

void CScenarioDebriefWnd::EndPopup() { DestroyWindow(); }
// Hiding destroys the window as well, so a closed debrief does not linger as a hidden popup.
void CScenarioDebriefWnd::HidePopup() { DestroyWindow(); }

bool CScenarioDebriefWnd::DestroyWindow() {
    m_bCreated = 0;
    // The view goes first, while its parent window still exists.
    if (m_view.IsWindow()) m_view.DestroyWindow();
    return CDibPopupWnd::DestroyWindow();
}

bool CScenarioDebriefWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (m_view.OnPageCommand(id)) return true;
    if (id == kCmdHelp || id == kCmdHelpSpot) {
        if (CWinApp* app = AfxGetApp()) app->WinHelp(131420);
        return true;
    }
    if (id == kCmdClose) {
        DestroyWindow();
        return true;
    }
    return CDibPopupWnd::OnCommand(wParam, lParam);
}

void InstallScenarioDebrief() {
    SetHostWindowFactory(CHostMsgId(16, 7), [](CHostMessage message) -> std::unique_ptr<CWnd> {
        // A new debrief replaces the one shown.
        if (g_pOpenDebrief && g_pOpenDebrief->IsWindow()) g_pOpenDebrief->DestroyWindow();
        auto wnd = std::make_unique<CScenarioDebriefWnd>();
        // Parsing moves the read position, so the trial runs on a copy and the window gets the
        // message unread. The trial is needed because OnDebriefMessage returns nothing that would
        // tell of a failure.
        CHostMessage copy = message;
        ScenarioDebrief check;
        if (!ReadScenarioDebrief(copy, &check)) return nullptr;
        wnd->OnDebriefMessage(message);
        if (!wnd->Create(static_cast<CWnd*>(g_System.GetView()))) return nullptr;
        wnd->ShowWindow(SW_SHOW);
        // A plain pointer without ownership: the caller owns the window through the returned
        // unique_ptr, and the window's destructor resets the pointer.
        g_pOpenDebrief = wnd.get();
        return wnd;
    });
}
