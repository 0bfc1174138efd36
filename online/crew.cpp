/*
 * Keeps the crew of one aircraft, shows it as labels on a silhouette beside a list of unassigned
 * players, and trades crew changes with the host as messages of group 5. Incoming messages enter
 * through the dialog, change the crew state, and then refresh the list and board. Mouse actions go
 * from the board to the dialog, where free functions turn them into messages or refuse them. The
 * board holds no crew of its own and works on the dialog's. A full crew state (5,3) must come
 * before updates: it names the pilot they are checked against and creates the board.
 */
#include "online/crew.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "aircraft/aircraft_types.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/reference_book.h"
#include "online/host_reader.h"
#include "online/online_strings.h"
#include "platform/gfx/draw.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/doc_view.h"

namespace {

// The silhouette board is not among these controls. OnCrewState creates it as a child window at
// kBoardRect once the aircraft type is known, and also fills the empty header and replaces the
// Cancel caption.
const DialogResource kCrewDialog{221, "Crewing Information", {
    {Control::Static, CCrewDlg::kHeader, "", Style::Centre, 0, 0, 4, 4, 285, 10},
    // The board takes the left of the dialog down to its bottom: the list and the buttons
    // stand in a column at its right.
    {Control::Static, IDC_STATIC, "Unassigned", 0, 0, 0, 222, 18, 66, 9},
    {Control::ListBox, CCrewDlg::kList, "", Style::Sort, 0, 0, 222, 28, 66, 56},
    {Control::Button, IDOK, "&Fly", Style::DefaultButton, 0, 0, 222, 89, 66, 14},
    {Control::Button, IDCANCEL, "&Cancel", 0, 0, 0, 222, 106, 66, 14},
    {Control::Button, CCrewDlg::kHelp, "&Help", 0, 0, 0, 222, 123, 66, 14},
}, 0, 293, 143};

// Returned by reference so that SetFlyHook can assign it and OnFly can test it. Being a local
// static, it is constructed on first use and does not depend on the start-up order of other files.
std::function<void()>& FlyHook() {
    static std::function<void()> hook;
    return hook;
}

// Starts a message with id (5, kind); the caller then appends the fields in the order the receiver
// reads them. Here kind is the message number, not a station kind.
CHostMessage CrewBegin(int16_t kind) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(5, kind));
    return m;
}

std::vector<POINT> CrewPoints(std::initializer_list<POINT> pts) { return pts; }

// The label positions by aircraft type.
const std::vector<std::vector<POINT>>& CrewLayouts() {
    // Indexed by the zero-based type, one less than CrewState::aircraftType. The order of the
    // points is the order of the stations: for t[12], station 0 is labelled at (23, 128) and
    // station 1 at (87, 168). Types not listed keep an empty vector, and their stations get no
    // label.
    static const std::vector<std::vector<POINT>> layouts = [] {
        std::vector<std::vector<POINT>> t(kPlaneTypeCount);
        for (const int type : {2, 4, 6, 8, 22, 23}) t[size_t(type)] = CrewPoints({{67, 181}});
        t[9] = CrewPoints({{105, 5}});
        t[10] = CrewPoints({{180, 5}, {216, 184}, {35, 133}, {212, 28}, {63, 170}, {151, 122}, {222, 122}});
        t[11] = CrewPoints({{53, 3}, {191, 177}, {51, 111}, {167, 112}, {235, 112}, {191, 10}});
        t[12] = CrewPoints({{23, 128}, {87, 168}});
        t[21] = CrewPoints({{119, 7}, {119, 179}});
        t[27] = CrewPoints({{216, 32}});
        t[28] = CrewPoints({{30, 4}, {185, 181}, {44, 122}, {227, 29}, {153, 104}, {231, 104}});
        t[29] = CrewPoints({{36, 116}, {197, 17}, {56, 158}});
        t[30] = CrewPoints({{7, 97}, {65, 4}, {60, 181}});
        t[32] = CrewPoints({{210, 2}, {59, 2}});
        t[34] = CrewPoints({{93, 181}});
        for (const int type : {49, 57, 58, 59}) t[size_t(type)] = CrewPoints({{50, 100}});
        t[50] = CrewPoints({{49, 105}});
        t[52] = CrewPoints({{60, 120}});
        t[53] = CrewPoints({{108, 2}, {64, 171}});
        return t;
    }();
    return layouts;
}

// Right and bottom edges are outside. A rectangle without width holds no point, so a station whose
// label is RECT{} cannot be hit.
bool CrewContains(const RECT& r, POINT pt) {
    return r.right > r.left && pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// Measuring and drawing must share this font, otherwise the click areas and highlight frames would
// not fit the drawn text.
const gfx::Font& BoardFont() {
    static const gfx::Font font = gfx::Font::Points("MS Sans Serif", 8, true);
    return font;
}

}  // namespace

// Kinds count from 1, so kind 1 is string 5694 and kind 3 is 5696. Any kind outside the range,
// such as the -1 of an unused slot, gives an empty string.
std::string CrewStationName(int16_t kind) {
    return kind >= 1 && kind <= kCrewKindCount ? OnlineString(UINT(5693 + kind)) : std::string();
}

std::string CrewStationLabel(int16_t kind) {
    return kind >= 1 && kind <= kCrewKindCount ? OnlineString(UINT(5713 + kind)) : std::string();
}

// Takes the zero-based type. An out-of-range type, such as the -2 that results from an
// aircraftType of -1, gets the shared empty layout instead of reading past the table.
const std::vector<POINT>& CrewStationLayout(int32_t type) {
    static const std::vector<POINT> none;
    return type >= 0 && type < kPlaneTypeCount ? CrewLayouts()[size_t(type)] : none;
}

// While this holds, the board ignores presses and drags. Scenario state 2 with step 3 locks it;
// state 2 with step 4, or any other state, does not.
bool CrewLockedByScenario() { return g_scenarioState == 2 && g_scenarioStep != 4; }

// ---------------------------------------------------------------- the crew's rules

void CrewState::Clear() { *this = CrewState{}; }

// Keeps the list sorted and free of duplicates, which the binary search relies on. Adding "B" to
// {"A", "C"} gives {"A", "B", "C"}; adding it again changes nothing.
void CrewState::AddUnassigned(const std::string& cpid) {
    if (cpid.empty()) return;
    auto at = std::lower_bound(unassigned.begin(), unassigned.end(), cpid);
    if (at == unassigned.end() || *at != cpid) unassigned.insert(at, cpid);
}

void CrewState::RemoveUnassigned(const std::string& cpid) {
    unassigned.erase(std::remove(unassigned.begin(), unassigned.end(), cpid), unassigned.end());
}

// Replaces the whole crew from a (5,3) message. Returns false with the crew unchanged if the
// message does not parse or is not the one awaited; typeChanged is written only on success.
bool CrewState::ApplyState(CHostMessage& message, bool visible, bool* typeChanged) {
    HostFieldReader r(message, "CCrewDlg::OnCrewMessage (5,3)");
    const std::string newPilot = r.ShortString();
    const int16_t type = int16_t(r.Num2());
    // The value is not used, but it must be read so that the station count and the fields after it
    // are taken from the right place.
    r.Number(3);
    const int16_t count = r.Byte();
    if (!r.Ok() || count < 0) return r.Done() && false;
    // The stations are first read into temporaries, so a message that breaks off halfway leaves
    // the present crew as it was.
    std::array<int16_t, kCrewMaxStations> newKinds{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<std::string, kCrewMaxStations> newMembers;
    // Every station is read; a crew of more than 8 keeps the first 8.
    for (int16_t i = 0; i < count && r.Ok(); ++i) {
        const int16_t kind = r.Byte();
        std::string member = r.ShortString();
        if (i < kCrewMaxStations) newKinds[size_t(i)] = kind, newMembers[size_t(i)] = std::move(member);
    }
    if (!r.Done()) return false;
    // A visible dialog that already has an aircraft accepts only the state of the pilot it is
    // waiting for, so another crew's state cannot replace the one on screen. Clearing
    // expectedPilot afterwards makes each expectation good for one state.
    if (visible && aircraftType != -1 && newPilot != expectedPilot) return false;
    expectedPilot.clear();
    // This message carries no unassigned players. The list is therefore kept when the same pilot's
    // state is sent again, and dropped when the pilot changes because it belonged to the other
    // crew.
    if (newPilot != pilot) unassigned.clear();
    pilot = newPilot;
    stationCount = std::min<int16_t>(count, kCrewMaxStations);
    *typeChanged = type != aircraftType;
    aircraftType = type;
    // All slots are rewritten, including those past stationCount, so nothing of a larger earlier
    // crew remains. Labels are emptied because the texts may have changed; MeasureLabels must run
    // before the next hit test.
    for (size_t i = 0; i < size_t(kCrewMaxStations); ++i) {
        const bool used = int16_t(i) < stationCount;
        kinds[i] = used ? newKinds[i] : int16_t(-1);
        members[i] = used ? newMembers[i] : std::string();
        states[i] = members[i].empty() ? kVacant : kOccupied;
        labels[i] = RECT{};
    }
    return true;
}

// Applies one (5,4) change to the crew of the named pilot; a change for another pilot is refused.
// The code is either one of two special values, for leaving or becoming unassigned, or the kind of
// the station the member now holds.
bool CrewState::ApplyUpdate(CHostMessage& message) {
    HostFieldReader r(message, "CCrewDlg::OnCrewMessage (5,4)");
    const std::string who = r.ShortString();
    const int16_t code = r.Byte();
    const std::string member = r.ShortString();
    if (!r.Done() || who != pilot) return false;
    if (code == kCrewLeaves) {
        RemoveUnassigned(member);
        for (size_t i = 0; i < size_t(stationCount); ++i)
            if (!member.empty() && members[i] == member) members[i].clear(), states[i] = kVacant;
        return true;
    }
    if (code == kCrewUnassigned) {
        AddUnassigned(member);
        for (size_t i = 0; i < size_t(stationCount); ++i)
            if (!member.empty() && members[i] == member) members[i].clear(), states[i] = kVacant;
        return true;
    }
    // A member given a station is no longer waiting. An empty member name vacates the station
    // instead, and every station of that kind is set, since the message names a kind and not a
    // slot.
    RemoveUnassigned(member);
    for (size_t i = 0; i < size_t(stationCount); ++i) {
        if (kinds[i] != code) continue;
        members[i] = member;
        // Only the occupancy part is replaced. The highlight bit belongs to a drag that may be in
        // progress and has to survive an update from the host.
        states[i] = int16_t((states[i] & kHighlight) | (member.empty() ? kVacant : kOccupied));
    }
    return true;
}

void CrewState::SetKindState(int16_t kind, int16_t state) {
    for (size_t i = 0; i < size_t(stationCount); ++i)
        if (kinds[i] == kind) states[i] = int16_t((states[i] & kHighlight) | state);
}

// Gives kCrewUnassigned for a waiting player, otherwise the station's index, or -1 if not found.
// The cpid must not be empty: a vacant station holds an empty name and would match.
int16_t CrewState::FindPosition(const std::string& cpid) const {
    if (std::find(unassigned.begin(), unassigned.end(), cpid) != unassigned.end()) return kCrewUnassigned;
    for (size_t i = 0; i < size_t(stationCount); ++i)
        if (members[i] == cpid) return int16_t(i);
    return -1;
}

bool CrewState::HoldsStation(const std::string& cpid) const {
    for (size_t i = 0; i < size_t(stationCount); ++i)
        if (!cpid.empty() && members[i] == cpid) return true;
    return false;
}

// Uses the rectangles from the last MeasureLabels call. Where labels overlap, the station with the
// lower index wins.
int32_t CrewState::StationAt(POINT pt) const {
    for (size_t i = 0; i < size_t(stationCount); ++i)
        if (CrewContains(labels[i], pt)) return int32_t(i);
    return -1;
}

// Decides what a press on a station means. For the pilot, an occupied station starts a drag and
// nothing is sent. For others, only a vacant station reacts: a player already seated asks to
// change to it with (5,7), and one without a station asks the pilot to join with (5,0).
std::optional<CHostMessage> CrewBoardPress(CrewState& crew, int32_t station, const std::string& user, bool* drag) {
    *drag = false;
    if (station < 0 || station >= crew.stationCount) return std::nullopt;
    const size_t s = size_t(station);
    if (crew.IsPilot(user)) {
        if (!crew.members[s].empty()) *drag = true;
        return std::nullopt;
    }
    if (!crew.members[s].empty()) return std::nullopt;
    if (crew.HoldsStation(user)) {
        CHostMessage m = CrewBegin(7);
        m.PutByte(crew.kinds[s]);
        return m;
    }
    CHostMessage m = CrewBegin(0);
    m.PutShortString(crew.pilot).PutByte(crew.kinds[s]);
    // Marks the station as requested at once, before any reply. A denial (5,2) puts it back to
    // vacant in OnCrewMessage.
    crew.states[s] = int16_t((crew.states[s] & CrewState::kHighlight) | CrewState::kRequested);
    return m;
}

// The fields are member, old kind, new kind. Dragging station 0 to station 2 sends the member of 0
// with kinds[0] and kinds[2]. The local crew is not changed here; it follows when the host reports
// the move.
std::optional<CHostMessage> CrewDropOnStation(const CrewState& crew, int32_t dragged, int32_t target) {
    if (dragged < 0 || dragged >= crew.stationCount || target < 0 || target >= crew.stationCount || dragged == target)
        return std::nullopt;
    CHostMessage m = CrewBegin(8);
    m.PutShortString(crew.members[size_t(dragged)]).PutByte(crew.kinds[size_t(dragged)]).PutByte(crew.kinds[size_t(target)]);
    return m;
}

// Same (5,8) message as a move between stations, with kCrewUnassigned in place of the new kind.
std::optional<CHostMessage> CrewDropOnList(const CrewState& crew, int32_t dragged) {
    if (dragged < 0 || dragged >= crew.stationCount) return std::nullopt;
    CHostMessage m = CrewBegin(8);
    m.PutShortString(crew.members[size_t(dragged)]).PutByte(crew.kinds[size_t(dragged)]).PutByte(kCrewUnassigned);
    return m;
}

// Dropping a member outside the dialog sends the same message as that member leaving the crew, so
// the pilot can remove someone this way.
std::optional<CHostMessage> CrewDropOutside(const CrewState& crew, int32_t dragged) {
    if (dragged < 0 || dragged >= crew.stationCount) return std::nullopt;
    return CrewLeaveMessage(crew.members[size_t(dragged)]);
}

// The reverse of CrewDropOnList: the old kind is kCrewUnassigned because the member comes from the
// waiting list.
std::optional<CHostMessage> CrewListDrop(const CrewState& crew, const std::string& member, int32_t target) {
    if (member.empty() || target < 0 || target >= crew.stationCount) return std::nullopt;
    CHostMessage m = CrewBegin(8);
    m.PutShortString(member).PutByte(kCrewUnassigned).PutByte(crew.kinds[size_t(target)]);
    return m;
}

CHostMessage CrewLeaveMessage(const std::string& cpid) {
    CHostMessage m = CrewBegin(5);
    m.PutShortString(cpid);
    return m;
}

// ---------------------------------------------------------------- the board

CCrewBoard::CCrewBoard(CCrewDlg* parent) : m_pDlg(parent) {
    BindMessage(WM_PAINT, &CCrewBoard::OnBoardPaint);
    BindMessage(WM_LBUTTONDOWN, &CCrewBoard::OnBoardButtonDown);
    BindMessage(WM_MOUSEMOVE, &CCrewBoard::OnBoardMouseMove);
    BindMessage(WM_LBUTTONUP, &CCrewBoard::OnBoardButtonUp);
}

LRESULT CCrewBoard::OnBoardPaint(WPARAM, LPARAM) {
    RECT client{};
    GetClientRect(&client);
    // At least one pixel each way, so the canvas is never created with a zero size.
    const int32_t w = std::max<int32_t>(1, client.right), h = std::max<int32_t>(1, client.bottom);
    gfx::Canvas32 canvas(w, h);
    canvas.Fill(gfx::Rect{0, 0, w, h}, 0xFFFFFF);
    // The silhouette, a run of one colour at a time.
    CDlgDib& dib = GetDib();
    for (int32_t y = 0; y < std::min(h, dib.GetHeight()); ++y) {
        int32_t x = 0;
        const int32_t pw = std::min(w, dib.GetWidth());
        // Each pass fills from x up to the first pixel of another colour. A row of 200 equal
        // pixels takes one Fill instead of 200, and end is at least x + 1, so the loop always
        // advances.
        while (x < pw) {
            const uint32_t c = dib.GetPixelColour(x, y);
            int32_t end = x + 1;
            while (end < pw && dib.GetPixelColour(end, y) == c) ++end;
            canvas.Fill(gfx::Rect{x, y, end, y + 1}, c);
            x = end;
        }
    }
    canvas.Frame(gfx::Rect{0, 0, w, h}, 0x000000);
    // Must come before the loop, which reads the rectangles, because ApplyState empties them.
    m_pDlg->MeasureLabels();
    const CrewState& crew = m_pDlg->Crew();
    for (size_t i = 0; i < size_t(crew.stationCount); ++i) {
        const RECT& r = crew.labels[i];
        if (r.right <= r.left) continue;
        std::string text = CrewStationLabel(crew.kinds[i]);
        if (!crew.members[i].empty()) text += " (" + crew.members[i] + ")";
        static const gfx::Rgb kColours[4] = {0xFF0000, 0x000080, 0x008080, 0x000000};
        const gfx::Rect at{r.left, r.top, r.right, r.bottom};
        // The mask keeps the index within the four colours whatever other bits are set. The text
        // must be composed exactly as in MeasureLabels, or it would not fit its rectangle.
        canvas.Text(BoardFont(), text, at, kColours[crew.states[i] & 3], gfx::kTextLeft);
        if (crew.states[i] & CrewState::kHighlight) canvas.Frame(at, 0x000000);
    }
    ui::ImageView view{canvas.Pixels(), canvas.Width(), canvas.Height(), canvas.Stride(), canvas.CairoSurface()};
    ui::PaintImage(*this, 0, view, RECT{0, 0, w, h}, 0, 0);
    return 0;
}

LRESULT CCrewBoard::OnBoardButtonDown(WPARAM, LPARAM l) {
    if (CrewLockedByScenario()) return 0;
    // A new state may have emptied the labels since the last paint, so they are measured again
    // before the hit test.
    m_pDlg->MeasureLabels();
    const int32_t station = m_pDlg->Crew().StationAt(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    bool drag = false;
    m_pDlg->StationPressed(station, &drag);
    if (drag) {
        // With the capture, the board still receives the moves and the button release when the
        // pointer is over the list or outside the dialog. OnBoardButtonUp also takes the capture
        // as the sign that a drag is under way.
        SetCapture();
        ::SetCursor(LoadStandardCursor(IDC_CROSS));
        m_nDragged = int16_t(station);
        m_nDropTarget = -1;
    }
    return 0;
}

LRESULT CCrewBoard::OnBoardMouseMove(WPARAM, LPARAM l) {
    if (m_nDragged < 0 || CrewLockedByScenario()) return 0;
    CrewState& crew = m_pDlg->MutableCrew();
    const int32_t over = crew.StationAt(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    // The first other station reached becomes the target and is highlighted; the dragged station
    // itself never does. The target is given up once the pointer is over no label.
    if (m_nDropTarget < 0 && over >= 0 && over != m_nDragged) {
        m_nDropTarget = int16_t(over);
        crew.states[size_t(over)] |= CrewState::kHighlight;
        m_pDlg->InvalidateBoard();
    } else if (m_nDropTarget >= 0 && over < 0) {
        crew.states[size_t(m_nDropTarget)] &= ~CrewState::kHighlight;
        m_nDropTarget = -1;
        m_pDlg->InvalidateBoard();
    }
    return 0;
}

LRESULT CCrewBoard::OnBoardButtonUp(WPARAM, LPARAM l) {
    if (CWnd::GetCapture() != this) return 0;
    CWnd::ReleaseCapture();
    ::SetCursor(LoadStandardCursor(IDC_ARROW));
    // The drag is copied and reset before anything else can return, so every release ends it, even
    // one that sends nothing.
    const int32_t dragged = m_nDragged, target = m_nDropTarget;
    m_nDragged = m_nDropTarget = -1;
    // The pilot is checked again because a crew message may have arrived during the drag.
    if (dragged < 0 || CrewLockedByScenario() || !m_pDlg->IsPilot()) return 0;
    POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    RECT client{};
    GetClientRect(&client);
    const bool inside = pt.x >= 0 && pt.y >= 0 && pt.x < client.right && pt.y < client.bottom;
    if (target >= 0) m_pDlg->MutableCrew().states[size_t(target)] &= ~CrewState::kHighlight;
    POINT screen = pt;
    ClientToScreen(&screen);
    // Inside the board, a missing target is passed on as -1 and CrewDropOnStation refuses it.
    // Outside, the list and dialog tests need screen coordinates. A drop on the dialog but on
    // neither board nor list does nothing.
    if (inside) m_pDlg->StationDropped(dragged, target, false, false);
    else if (m_pDlg->OverList(screen)) m_pDlg->StationDropped(dragged, -1, true, false);
    else if (!m_pDlg->OverDialog(screen)) m_pDlg->StationDropped(dragged, -1, false, true);
    m_pDlg->InvalidateBoard();
    return 0;
}

// ---------------------------------------------------------------- the dialog

void CCrewDlg::SetFlyHook(std::function<void()> fly) { FlyHook() = std::move(fly); }

CCrewDlg::CCrewDlg() : CDialog(kCrewDialog) {
    RegisterMapCrewStrings();
    m_crew.aircraftType = -1;
}

// The board's window is a child of this dialog, so it is destroyed while the dialog object is
// still whole.
CCrewDlg::~CCrewDlg() {
    if (m_pBoard && m_pBoard->IsWindow()) m_pBoard->DestroyWindow();
}

bool CCrewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    return true;
}

bool CCrewDlg::IsPilot() const { return m_crew.IsPilot(g_User.GetPlayerID()); }

// The awaited pilot is saved across the clearing, since ApplyState still has to compare the coming
// state with it.
void CCrewDlg::ClearPositions() {
    const std::string expected = m_crew.expectedPilot;
    m_crew.Clear();
    m_crew.expectedPilot = expected;
    SyncList();
    InvalidateBoard();
}

// An empty optional is how the message builders refuse an action, so callers can pass their result
// straight on.
void CCrewDlg::Send(const std::optional<CHostMessage>& m) {
    if (!m) return;
    CHostMessage copy = *m;
    SendHostMessage(copy);
}

void CCrewDlg::SyncList() {
    CListBox list(this, kList);
    list.ResetContent();
    for (const std::string& cpid : m_crew.unassigned) list.AddString(cpid);
}

void CCrewDlg::InvalidateBoard() {
    if (m_pBoard && m_pBoard->IsWindow()) m_pBoard->Invalidate(true);
}

// Places each label at its layout point, sized to its present text. A text of 40 by 13 at (67,
// 181) gives the rectangle 67, 181, 107, 194. Must be repeated whenever a member or kind changes,
// as the name is part of the text.
void CCrewDlg::MeasureLabels() {
    const std::vector<POINT>& layout = CrewStationLayout(m_crew.aircraftType - 1);
    for (size_t i = 0; i < size_t(m_crew.stationCount); ++i) {
        if (i >= layout.size()) {
            // A station the layout has no place for gets no label.
            m_crew.labels[i] = RECT{};
            continue;
        }
        std::string text = CrewStationLabel(m_crew.kinds[i]);
        if (!m_crew.members[i].empty()) text += " (" + m_crew.members[i] + ")";
        const gfx::TextSize size = gfx::MeasureText(BoardFont(), text);
        const POINT at = layout[i];
        m_crew.labels[i] = RECT{at.x, at.y, at.x + std::max(size.width, 1), at.y + std::max(size.height, 1)};
    }
}

// Rewinds its own copy of the message and hands it on by number. Numbers other than 0 to 4 of
// group 5 are ignored.
void CCrewDlg::OnCrewMessage(CHostMessage message) {
    message.SetPosition(0);
    if (message.IsMessage(CHostMsgId(5, 3))) return OnCrewState(message);
    if (message.IsMessage(CHostMsgId(5, 4))) {
        if (m_crew.ApplyUpdate(message)) {
            SyncList();
            InvalidateBoard();
        }
        return;
    }
    if (message.IsMessage(CHostMsgId(5, 0))) return OnJoinRequest(message);
    const bool accepted = message.IsMessage(CHostMsgId(5, 1));
    const bool denied = !accepted && message.IsMessage(CHostMsgId(5, 2));
    if (accepted || denied) {
        HostFieldReader r(message, "CCrewDlg::OnCrewMessage (5,1)/(5,2)");
        const std::string pilot = r.ShortString();
        const int16_t kind = r.Byte();
        if (!r.Done()) return;
        // Acceptance only shows the box; the seat itself is filled by a later state or update from
        // the host.
        if (denied) {
            m_crew.SetKindState(kind, CrewState::kVacant);
            InvalidateBoard();
        }
        const std::string name = CrewStationName(kind);
        RoomMessageBox(OnlineFormat(denied ? 5509 : 5508, name.c_str(), pilot.c_str()), 0);
    }
}

void CCrewDlg::OnCrewState(CHostMessage& message) {
    bool typeChanged = false;
    if (!m_crew.ApplyState(message, IsShown(), &typeChanged)) return;
    const bool pilot = IsPilot();
    EnableDlgItem(kList, pilot);
    SetDlgItemText(IDCANCEL, OnlineString(pilot ? 5506 : 5507));
    EnableDlgItem(IDOK, pilot);
    // Must follow the pilot's settings above, because in these scenario states the button reads OK
    // and is enabled for everyone.
    if (g_scenarioState == 1 || (g_scenarioState == 2 && g_scenarioStep != 4)) {
        SetDlgItemText(IDOK, "OK");
        EnableDlgItem(IDOK, true);
    }
    char typeName[81] = {};
    // aircraftType counts from 1 while the name table counts from 0. For an unknown type the name
    // stays empty and the header shows the pilot alone.
    if (m_crew.aircraftType >= 1 && m_crew.aircraftType <= kPlaneTypeCount)
        LoadPlaneTypeName(m_crew.aircraftType - 1, typeName, 80);
    SetDlgItemText(kHeader, OnlineFormat(5511, m_crew.pilot.c_str(), typeName));
    // The silhouette belongs to the aircraft type, so a new type needs a new board. The old window
    // is destroyed first, before the assignment frees its object.
    if (typeChanged || !m_pBoard) {
        if (m_pBoard && m_pBoard->IsWindow()) m_pBoard->DestroyWindow();
        m_pBoard = std::make_unique<CCrewBoard>(this);
        const std::string picture = SilhouetteName(m_crew.aircraftType - 1);
        m_pBoard->Create(picture, 0, kBoardRect, this, 0);
    }
    SyncList();
    InvalidateBoard();
}

// Runs on the pilot's side: marks the station as requested, asks the pilot, and answers the
// requester with (5,1) or (5,2).
void CCrewDlg::OnJoinRequest(CHostMessage& message) {
    HostFieldReader r(message, "CCrewDlg::OnCrewMessage (5,0)");
    const std::string requester = r.ShortString();
    const int16_t kind = r.Byte();
    if (!r.Done()) return;
    m_crew.SetKindState(kind, CrewState::kRequested);
    InvalidateBoard();
    const std::string name = CrewStationName(kind);
    const int answer = RoomMessageBox(OnlineFormat(5510, requester.c_str(), name.c_str()), MB_YESNO);
    if (answer == IDYES) {
        // Set before the crew state is asked for. Without it, ApplyState would refuse the state
        // while this dialog is visible.
        m_crew.expectedPilot = g_User.GetPlayerID();
        CHostMessage ask = CrewBegin(3);
        ask.PutShortString(g_User.GetPlayerID());
        Send(ask);
        CHostMessage yes = CrewBegin(1);
        yes.PutShortString(requester).PutByte(kind);
        Send(yes);
    } else {
        CHostMessage no = CrewBegin(2);
        no.PutShortString(requester);
        Send(no);
    }
    m_crew.SetKindState(kind, CrewState::kVacant);
    InvalidateBoard();
}

void CCrewDlg::StationPressed(int32_t station, bool* drag) {
    const std::optional<CHostMessage> m = CrewBoardPress(m_crew, station, g_User.GetPlayerID(), drag);
    // A message may have come with a new requested mark on the station, so the board is repainted.
    if (m) InvalidateBoard();
    Send(m);
}

void CCrewDlg::StationDropped(int32_t dragged, int32_t target, bool onList, bool outside) {
    if (onList) Send(CrewDropOnList(m_crew, dragged));
    else if (outside) Send(CrewDropOutside(m_crew, dragged));
    else Send(CrewDropOnStation(m_crew, dragged, target));
}

bool CCrewDlg::OverList(POINT screen) const {
    RECT r = GetControlRect(kList);
    POINT pt = screen;
    ScreenToClient(&pt);
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

bool CCrewDlg::OverDialog(POINT screen) const {
    RECT r{};
    GetWindowRect(&r);
    return screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom;
}

// In the guided scenario states this button only closes the dialog. Otherwise a pilot with waiting
// players is asked whether to seat them: Cancel stays here, No goes on with them unseated, Yes
// seats them first.
void CCrewDlg::OnFly() {
    if (g_scenarioState == 1 || (g_scenarioState == 2 && g_scenarioStep != 4)) {
        Hide();
        return;
    }
    if (IsPilot() && !m_crew.unassigned.empty()) {
        const int answer = RoomMessageBox(OnlineString(5505), MB_YESNOCANCEL);
        if (answer == IDCANCEL) return;
        if (answer == IDYES) {
            // A copy, because RemoveUnassigned changes the original list during the walk.
            const std::vector<std::string> waiting = m_crew.unassigned;
            for (const std::string& member : waiting) {
                for (size_t i = 0; i < size_t(m_crew.stationCount); ++i) {
                    if (!m_crew.members[i].empty()) continue;
                    Send(CrewListDrop(m_crew, member, int32_t(i)));
                    // The seat is filled locally without waiting for the host, so the next player
                    // finds the next vacant one. With stations 1 and 2 vacant and A, B and C
                    // waiting, A gets 1, B gets 2 and C stays in the list.
                    m_crew.members[i] = member;
                    m_crew.states[i] = CrewState::kOccupied;
                    m_crew.RemoveUnassigned(member);
                    break;
                }
            }
            SyncList();
            InvalidateBoard();
        }
    }
    if (FlyHook()) FlyHook()();
    else Hide();
}

void CCrewDlg::OnLeaveCrew() {
    // In the locked scenario no leave message is sent; the step is set back to 1 and the current
    // room is asked to go back.
    if (g_scenarioState == 2 && g_scenarioStep != 4) {
        g_scenarioStep = 1;
        if (CRoom* room = CurrentOnlineRoom()) room->GoBack();
        return;
    }
    CHostMessage leave = CrewLeaveMessage(g_User.GetPlayerID());
    SendHostMessage(leave);
    m_crew.unassigned.clear();
    SyncList();
}

bool CCrewDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kHelp) {
        // 221 is this dialog's own id in kCrewDialog, so the two must be changed together.
        if (CWinApp* app = AfxGetApp()) app->WinHelp(0x20000 + 221);
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The view is looked up when the factory runs, not at installation, so this can be called before a
// view exists. The view must exist by the time a crew dialog is made, as it becomes the parent.
void InstallCrewDialog() {
    SetCrewDialogFactory([]() -> std::unique_ptr<ICrewDialog> {
        auto dlg = std::make_unique<CCrewDlg>();
        CWnd* view = static_cast<CWnd*>(g_System.GetView());
        dlg->Create(view);
        return dlg;
    });
}
