/*
 * Runs the headquarters room: builds its hot spots, sends the player's requests to the host and
 * acts on the replies. The constructor registers free functions as handlers; these look up the
 * current room when a message arrives and drop the message unless that room is a headquarters.
 * Enter prepares a visit and Leave closes its windows and any open download. A download spans
 * several messages: (7,16) opens the file, (7,17) adds a line at a time, and a (7,17) with a
 * nonzero end mark closes it and turns a briefing into a mission file.
 */
#include "online/headquarters.h"

#include <cstring>
#include <filesystem>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/hot_spots.h"
#include "frontend/notice_dialogs.h"
#include "missions/mission.h"
#include "online/arena_logon.h"
#include "online/host_reader.h"
#include "online/officers_club.h"
#include "online/player_groups.h"
#include "online/scenario_wizard.h"
#include "online/squadron.h"
#include "platform/base/files.h"
#include "platform/ui/app.h"

namespace {

// The headquarters' hot spots in the 820 x 599 design space.
const POINT kClubSpot[] = {{179, 180}, {256, 181}, {261, 421}, {173, 439}, {171, 133}, {242, 138}, {243, 163}, {171, 159}};
// Splits the eight points of kClubSpot into two rings of four; the counts must add up to the
// number of points there.
const int32_t kClubRings[] = {4, 4};
const POINT kMapSpot[] = {{392, 398}, {646, 426}, {558, 445}, {542, 443}, {330, 494},
                          {329, 504}, {124, 555}, {0, 507},   {0, 476}};
const POINT kWallMapSpot[] = {{0, 180}, {128, 184}, {132, 298}, {0, 308}};
const POINT kRadioSpot[] = {{331, 496}, {542, 444}, {659, 460}, {659, 598}, {332, 598}};
const POINT kHqRosterSpot[] = {{352, 106}, {543, 88}, {541, 250}, {354, 243}};
const POINT kKillBoardSpot[] = {{576, 83}, {819, 59}, {819, 258}, {573, 250}};
const POINT kSquadronInfoSpot[] = {{461, 407}, {463, 329}, {506, 320}, {529, 294}, {583, 296}, {590, 426}};
const POINT kSquadronOpsSpot[] = {{597, 427}, {597, 345}, {649, 336}, {673, 306}, {741, 308}, {746, 429}, {695, 450}};

// The file a briefing download is written to before it is read as a mission: a name of its
// own, so that no other transfer of the temporary folder overwrites it.
constexpr const char* kBriefingDownloadFile = "sqdnload.msn";

// The static is built on first use, so a factory can be installed even while other files' globals
// are being constructed. It stays an empty function until then, which OnHostKillBoard tests for.
KillBoardFactory& KillBoardMaker() {
    static KillBoardFactory factory;
    return factory;
}

// Null when no room is current or the current one is of another class, so callers must test the
// result.
CHeadquarters* CurrentHeadquarters() { return dynamic_cast<CHeadquarters*>(CurrentOnlineRoom()); }

void KillBoardReply(CHostMessage message) {
    if (CHeadquarters* hq = CurrentHeadquarters()) hq->OnHostKillBoard(message);
}
void SquadronOpsReply(CHostMessage message) {
    if (CHeadquarters* hq = CurrentHeadquarters()) hq->OnHostSquadronOps(message);
}
void SquadronOrders(CHostMessage message) {
    if (CHeadquarters* hq = CurrentHeadquarters()) hq->OnHostSquadronOrders(message);
}
void SquadronBriefing(CHostMessage message) {
    if (CHeadquarters* hq = CurrentHeadquarters()) hq->OnHostSquadronBriefing(message);
}
void OnScenarioGroups(CHostMessage message) {
    if (CurrentHeadquarters()) ShowScenarioDialog(g_pSelectGroupDlg, message);
}

bool HasSquadron() {
    for (const auto& [key, group] : g_groups)
        if (group && group->m_isSquadron) return true;
    return false;
}

// A string of the table with one text filled in.
std::string WithText(UINT id, const std::string& text) {
    const std::string format = OnlineString(id);
    // Room for the format, the text and the terminator. A single %s gives two characters back, so
    // the result fits; the resize then drops the unused tail of zeros.
    std::string out(format.size() + text.size() + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), text.c_str());
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Asks to start a squadron; Yes sends (7,0) with an empty name.
void OfferSquadron() {
    if (AfxMessageBox(OnlineString(6185), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(7, 0)).PutShortString("");
    SendHostMessage(m);
}

std::string TempFolder() { return g_System.GetDir(kDirTemp); }

}  // namespace

void SetKillBoardFactory(KillBoardFactory factory) { KillBoardMaker() = std::move(factory); }

std::string HeadquartersTitle(int16_t country) {
    char title[24];
    std::snprintf(title, sizeof title, "Country %c HQ", 64 + country);
    return title;
}

// Country 1 and any value other than 2 or 3 get the first picture, so a picture name always comes
// back.
std::string HeadquartersPicture(int16_t country) {
    switch (country) {
        case 2: return "hq_blndx.dib";
        case 3: return "hq_clndx.dib";
        default: return "hq_alndx.dib";
    }
}

CHeadquarters::CHeadquarters() {
    RegisterRoom("hq", this);
    m_nHelpContext = 135;
    m_nMusicState = 0;
    m_nRoomNumber = kFirstRoom + g_User.GetCountry();
    m_strTitle = HeadquartersTitle(g_User.GetCountry());
    m_strPicture = HeadquartersPicture(g_User.GetCountry());
    // The same kinds that IsKillBoardReply accepts: 5 and 18 to 22. A kind added there must be
    // registered here too, or its replies do not reach the window.
    for (const int16_t kind : {5, 18, 19, 20, 21, 22}) RegisterHandler(CHostMsgId(2, kind), KillBoardReply);
    RegisterHandler(CHostMsgId(7, 14), SquadronOpsReply);
    RegisterHandler(CHostMsgId(7, 16), SquadronOrders);
    RegisterHandler(CHostMsgId(7, 17), SquadronBriefing);
    RegisterHandler(CHostMsgId(16, 2), OnScenarioGroups);
}

CHeadquarters::~CHeadquarters() { CloseWindows(); }

void CHeadquarters::MoveHere(const std::string& name) {
    m_nRoomNumber = kFirstRoom + g_User.GetCountry();
    CRoom::MoveHere(name);
}

// Takes 100 to 103 inclusive; for another number the room keeps the one it had.
bool CHeadquarters::AcceptRoomNumber(int number) {
    if (number < kFirstRoom || number > kLastRoom) return false;
    m_nRoomNumber = number;
    return true;
}

void CHeadquarters::AddHotSpots() {
    const bool scenario = g_scenarioState == 2;
    // At step 1 of a scenario the player still has to choose a group, so the ways to the map and
    // the radio room are left out. Enter settles the step before it calls this.
    const bool toField = !(scenario && g_scenarioStep == 1);
    AddRoomHotSpotById(NewRingRegion(kClubSpot, kClubRings), "oclast", 5308);
    if (toField) {
        // A room the program does not have yet would leave the headquarters without a way on.
        if (CBaseRoom::FindRoom("sitmap")) {
            AddRoomHotSpotById(NewPolyRegion(kMapSpot), "sitmap", 5306);
            AddRoomHotSpotById(NewPolyRegion(kWallMapSpot), "sitmap", 5306);
        }
        // The callbacks look the room up again when clicked instead of capturing this, so a click
        // that arrives with another room current does nothing.
        AddCallbackHotSpotById(NewPolyRegion(kRadioSpot), [](int32_t, int32_t, int32_t) {
            if (CHeadquarters* hq = CurrentHeadquarters()) hq->OnRadioRoom();
        }, 5434);
    }
    AddCallbackHotSpotById(NewPolyRegion(kHqRosterSpot), [](int32_t, int32_t, int32_t) { RequestRoster(); }, 5305);
    if (!scenario) {
        AddCommandHotSpotById(NewPolyRegion(kKillBoardSpot), kCmdKillBoard, 5307);
        AddCallbackHotSpotById(NewPolyRegion(kSquadronInfoSpot), [](int32_t, int32_t, int32_t) {
            if (CHeadquarters* hq = CurrentHeadquarters()) hq->OnSquadronInfo();
        }, 6183);
        AddCallbackHotSpotById(NewPolyRegion(kSquadronOpsSpot), [](int32_t, int32_t, int32_t) {
            if (CHeadquarters* hq = CurrentHeadquarters()) hq->OnSquadronOps();
        }, 6184);
    }
}

// The country is read again here because the room object outlives a visit and the player's country
// may differ from the one it was built with. The scenario step is changed before AddHotSpots,
// which depends on it: step 2 becomes 5 and gets the map, while step 1 stays and asks for the
// groups with (16,2), whose reply opens the group dialog.
void CHeadquarters::Enter() {
    m_strTitle = HeadquartersTitle(g_User.GetCountry());
    if (g_scenarioState == 2) {
        if (g_scenarioStep == 2) g_scenarioStep = 5;
        else if (g_scenarioStep == 1) {
            CHostMessage m = MakeBareMessage(CHostMsgId(16, 2));
            SendHostMessage(m);
        }
    }
    AddHotSpots();
    m_strPicture = HeadquartersPicture(g_User.GetCountry());
    // Forgets a request from an earlier visit, so that a late reply to it does not open the
    // window.
    m_bKillBoardAsked = 0;
    m_pSquadronOps = std::make_unique<CSquadronOpsDlg>();
    CRoom::Enter();
    if (g_scenarioState == 0) g_GuideDlg.ShowGuide(5015);
}

void CHeadquarters::CloseWindows() {
    if (m_pKillBoard) {
        if (m_pKillBoard->Exists()) m_pKillBoard->Destroy();
        m_pKillBoard.reset();
    }
    DestroyScenarioDialog(g_pSelectGroupDlg);
    m_pSquadronOps.reset();
    CloseDownload();
}

// Can be called at any time, with or without an open file: fclose must not be given null, and
// clearing the pointer keeps a second call from closing the file twice. It also makes
// OnHostSquadronBriefing ignore further lines.
void CHeadquarters::CloseDownload() {
    if (m_pDownload) std::fclose(m_pDownload);
    m_pDownload = nullptr;
}

void CHeadquarters::Leave() {
    CloseWindows();
    CRoom::Leave();
}

void CHeadquarters::ParseChatLine(std::string line) {
    // A typed command that starts with "/ra" counts as asking for the board, just like the hot
    // spot. Without the flag its reply would be dropped by OnHostKillBoard if no window exists
    // yet.
    if (line.compare(0, 3, "/ra") == 0) m_bKillBoardAsked = 1;
    CRoom::ParseChatLine(std::move(line));
}

bool CHeadquarters::OnCmdMsg(UINT id) {
    if (id != kCmdKillBoard) return CRoom::OnCmdMsg(id);
    OnKillBoard();
    return true;
}

void CHeadquarters::OnKillBoard() {
    const int32_t board = g_System.GetProfile().GetProfileInt("Settings", "KillBoardType", 5);
    CHostMessage m = MakeBareMessage(CHostMsgId(2, static_cast<int16_t>(board)));
    SendHostMessage(m);
    m_bKillBoardAsked = 1;
}

void CHeadquarters::OnRadioRoom() {
    // Goes through the chat parser as if the player had typed the command; "/tune 1" does not
    // start with "/ra", so the kill board flag is untouched.
    if (CRoom* room = CurrentOnlineRoom()) room->ParseChatLine("/tune 1");
}

void CHeadquarters::OnSquadronInfo() {
    if (!HasSquadron()) {
        OfferSquadron();
        return;
    }
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(7, 9)).PutShortString(g_User.GetPlayerID());
    SendHostMessage(m);
}

void CHeadquarters::OnSquadronOps() {
    if (!HasSquadron()) {
        OfferSquadron();
        return;
    }
    CHostMessage m = MakeBareMessage(CHostMsgId(7, 13));
    SendHostMessage(m);
}

// The flag separates the first part of an answer from the later ones. A reply with the flag set
// makes the window, or empties and shows the existing one, and clears the flag; the parts that
// follow find it clear and are added to the same rows. With no window and no request the reply is
// dropped.
void CHeadquarters::OnHostKillBoard(CHostMessage& message) {
    if (!m_pKillBoard) {
        if (!m_bKillBoardAsked) return;
        if (!KillBoardMaker()) {
            g_ErrorReporter.WriteLog("CHeadquarters: a kill board reply and no kill board window\r\n");
            return;
        }
        m_pKillBoard = KillBoardMaker()();
        m_bKillBoardAsked = 0;
    } else if (m_bKillBoardAsked) {
        m_pKillBoard->EmptyRows();
        m_pKillBoard->Show();
        m_bKillBoardAsked = 0;
    }
    if (m_pKillBoard) m_pKillBoard->OnKillBoardReply(message);
}

void CHeadquarters::OnHostSquadronOps(CHostMessage& message) {
    if (!m_pSquadronOps) return;
    SquadronOps ops;
    // Read in full before the old window goes, so a malformed message leaves the operations on
    // screen as they were.
    if (!ReadSquadronOps(message, g_User.GetPlayerID(), &ops)) return;
    if (m_pSquadronOps->Exists()) m_pSquadronOps->DestroyWindow();
    m_pSquadronOps->Set(ops);
    m_pSquadronOps->Create(nullptr);
}

void CHeadquarters::OnHostSquadronOrders(CHostMessage& message) {
    HostFieldReader r(message, "CHeadquarters (7,16)");
    const int16_t kind = r.Byte();
    const std::string name = r.ShortString();
    if (!r.Done()) return;
    // An earlier download that never got its end mark is closed first, even if the new name is
    // then refused; after a refusal no file is open and the lines that follow are ignored.
    CloseDownload();
    // The host names the file: only a plain name in the temporary folder is written.
    if (!IsPlainMissionFileName(name)) {
        g_ErrorReporter.WriteLog("CHeadquarters (7,16): refused file name\r\n");
        AfxMessageBox(WithText(6187, name), MB_OK);
        return;
    }
    m_nDownloadKind = kind;
    // For the name "raid", kind 0 writes straight to raid.txt, while another kind collects the
    // lines in sqdnload.msn and only a successful load saves them as raid.msn.
    m_strDownloadPath = TempFolder() + "\\" + name + (kind == 0 ? ".txt" : ".msn");
    m_strDownloadFile = kind == 0 ? m_strDownloadPath : TempFolder() + "\\" + kBriefingDownloadFile;
    m_pDownload = std::fopen(platform::ToHostPath(m_strDownloadFile).c_str(), "w");
    if (!m_pDownload) AfxMessageBox(WithText(6187, m_strDownloadFile), MB_OK);
}

// Lines are accepted only between a (7,16) that opened a file and the end mark. A line cut short
// is dropped and logged but leaves the download open. The text carries no line end of its own, so
// one is added for the file and another for the room.
void CHeadquarters::OnHostSquadronBriefing(CHostMessage& message) {
    if (!m_pDownload) return;
    HostFieldReader r(message, "CHeadquarters (7,17)");
    r.Byte();
    const int16_t end = r.Byte();
    if (!r.Ok()) return;
    if (end == 0) {
        const std::string line = r.LongString();
        if (!r.Done()) return;
        std::fputs(line.c_str(), m_pDownload);
        std::fputc('\n', m_pDownload);
        if (m_nDownloadKind == 0) AddRoomText(line + "\r\n");
        return;
    }
    // Closing flushes the buffered lines, so it must come before the size check and the load
    // below. The kind and the paths survive it.
    CloseDownload();
    if (m_nDownloadKind == 0) {
        AfxMessageBox(WithText(6188, m_strDownloadPath), MB_OK);
        return;
    }
    const std::string received = platform::ToHostPath(m_strDownloadFile);
    CMission mission;
    // The lines came in the mission's plain-text form: read as text. An empty download is no
    // mission at all.
    std::error_code ec;
    // file_size reports a missing file through ec instead of throwing, and that counts as empty
    // too.
    const bool empty = std::filesystem::file_size(received, ec) == 0 || ec;
    const int loaded = empty ? kMissionBadHeader : mission.Load(received, 1);
    if (loaded != kMissionOk) {
        // Large enough for the longest int: "  #-2147483648" is 14 characters and the terminator.
        char code[16];
        std::snprintf(code, sizeof code, "  #%d", loaded);
        AfxMessageBox(OnlineString(5800) + code, MB_OK);
    } else {
        mission.SetEncryption(1);
        if (mission.Save(platform::ToHostPath(m_strDownloadPath), 0) != kMissionOk)
            AfxMessageBox(WithText(6187, m_strDownloadPath), MB_OK);
        else AfxMessageBox(WithText(6189, m_strDownloadPath), MB_OK);
    }
    // The working file goes whether the mission loaded or not; the result, if any, is at
    // m_strDownloadPath.
    std::remove(received.c_str());
}
