// The online rooms of an arena through the real program under the virtual X server: the host
// program and two copies of the game (the second on an X server of its own). Anna chooses
// the arena in the selection dialog, walks from the officers club to her headquarters and
// opens each of the five kill boards and the roster with the real pointer, then tunes the
// radio room. Bert finds anna with Find User, goes to her arena from the Player List and
// walks to the same channel. Anna holds the Network Voice hot spot while her
// copy captures a tone (SDL's disk audio driver reads it); bert's sound output (the disk
// driver's file) carries the voice: its level is measured. The screens are captured.
#include <cmath>

#include "frontend/dib_popup.h"
#include "frontend/file_exists_dlg.h"
#include "gamesound/sound_entries.h"
#include "online/headquarters.h"
#include "online/kill_board.h"
#include "online/online_dialogs.h"
#include "online/player_search.h"
#include "online/radio_room.h"
#include "online/roster.h"
#include "online_copies.h"
#include "platform/voice/codec.h"
#include "testsupport/disk_audio.h"

namespace onlinecopies {
namespace {

constexpr const char* kRoomsSecondCopy = "SKYREN_ONLINE_ROOMS_SECOND_COPY";
constexpr const char* kSpeech = "[Sound]\r\nSpeechMode=1\r\n";

using testsupport::DiskAudioFileSize;
using testsupport::ReadDiskAudioSamples;
using testsupport::SampleLevelDb;

// A spoken-like test signal for the microphone: a 440 Hz tone at the voice codec's rate
// (16-bit mono), ten seconds.
void WriteTone(const std::string& path, int rate) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < rate * 10; ++i) {
        const int16_t v = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440.0 * i / rate));
        out.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
}


// The disk audio driver's variables for as long as the object lives.
struct DiskAudio {
    DiskAudio(const std::string& in, const std::string& out) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    }
    ~DiskAudio() {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

// A point of a grid's row (grid client coordinates), found as its own hit test finds it.
POINT GridRowPoint(const CGridBox& grid, int32_t row) {
    for (int32_t y = 0; y < 600; ++y)
        if (grid.RowFromPoint(60, y) == row) return POINT{60, y + grid.GetRowHeight() / 2};
    ADD_FAILURE() << "no row " << row << " on the grid";
    return POINT{};
}

// The centre of a rectangle of a popup's picture.
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

TEST(OnlineRoomsWindow, KillBoardsRosterFindUserAndVoiceOnOneChannel) {
    if (std::getenv(kRoomsSecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    run.host.lastPlayerKeys = "email = bert@example.org\nsquadron = Aces\nscore = 400 600 3 9 1\n";
    run.host.hostKeys = "voice = 2\n";
    ASSERT_TRUE(run.StartHost());
    const std::string& where = run.where;

    // Anna's microphone: the disk driver reads the tone; what her copy plays goes to a file.
    testsupport::TempDir audio;
    const std::string tone = (audio.path() / "microphone.raw").string();
    WriteTone(tone, voice::kRate);
    const DiskAudio disk(tone, (audio.path() / "anna.raw").string());

    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", where, kSpeech));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(run.log);

    // The second copy starts now and looks for anna.
    const std::string heard = (audio.path() / "bert.raw").string();
    const pid_t second = run.StartSecond("OnlineRoomsWindow.DISABLED_SecondCopy", kRoomsSecondCopy,
                                         {"SDL_DISKAUDIOFILE=" + heard, "SDL_DISKAUDIOFILEIN=/dev/null"});
    ASSERT_NE(second, 0);

    // From the club to her country's headquarters.
    ASSERT_TRUE(copy.ClickSpot("Go to\r\nHeadquarters"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Country A HQ"); }, 30000));

    // The kill board, then each of the five boards by its button on the picture.
    ASSERT_TRUE(copy.ClickSpot("View the Kill Board"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return BoardWindow() && BoardWindow()->RowsReceived() > 0; }, 30000));
    EXPECT_EQ(BoardWindow()->Kind(), 5);
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(BoardWindow()->GetSafeHwnd(), CapturePath("online_killboard_5.png"),
                                          WxUi::ImageHasContent));
    for (const KillBoardButton& b : KillBoardButtons()) {
        copy.ClickWindow(*BoardWindow(), Centre(b.rect));
        ASSERT_TRUE(RunUntil(copy.ui, [&] { return BoardWindow()->Kind() == b.kind && BoardWindow()->RowsReceived() > 0; },
                             30000))
            << b.kind;
        const std::string name = "online_killboard_" + std::to_string(b.kind) + ".png";
        EXPECT_TRUE(copy.ui.CaptureWindowWhen(BoardWindow()->GetSafeHwnd(), CapturePath(name), WxUi::ImageHasContent));
    }
    // The country board counts every country; the bomber board ranks bert first.
    copy.ClickWindow(*BoardWindow(), Centre(KillBoardButtonOfKind(18)->rect));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return BoardWindow()->Kind() == 18 && BoardWindow()->RowsReceived() == 3; }));
    copy.ClickWindow(*BoardWindow(), Centre(KillBoardButtonOfKind(19)->rect));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return BoardWindow()->Kind() == 19 && BoardWindow()->RowsReceived() == 2; }));
    EXPECT_EQ(BoardWindow()->Rows()[0].substr(0, 7), "1\tbert\t");
    EXPECT_NE(BoardWindow()->Rows()[0].find("\t600\tA\tbert@example.org"), std::string::npos) << BoardWindow()->Rows()[0];
    // The board's right-button menu on bert's row: Player Info, answered by the host with
    // his information dialog, closed by its button.
    CRoom* hq = CurrentOnlineRoom();
    const size_t owned = hq->OwnedWindowCount();
    auto chosen = copy.ChooseFromNextMenu(1, kAway);
    copy.ClickWindow(BoardWindow()->m_grid, GridRowPoint(BoardWindow()->m_grid, 0), WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *chosen && hq->OwnedWindowCount() > owned; }, 30000));
    auto* info = dynamic_cast<CPlayerInfoDlg*>(hq->LatestOwnedWindow());
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return info->IsWindow() && info->GetDlgItemText(CPlayerInfoDlg::kHandle) == "bert"; }));
    EXPECT_EQ(info->GetDlgItemText(CPlayerInfoDlg::kEmail), "bert@example.org");
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(info->GetSafeHwnd(), CapturePath("online_killboard_player_info.png"),
                                          WxUi::ImageHasContent));
    ASSERT_TRUE(copy.ClickControl(*info, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !info->IsWindow(); }));

    // Save to file: the file dialog names a new file, the board is written with bert's
    // address (the player saves it himself); saved again there, the "File Already Exists"
    // question is answered Append with the real pointer and the file holds it twice.
    const std::string saved = (audio.path() / "bombers.txt").string();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        copy.ui.AnswerFileDialog(saved);
        chosen = copy.ChooseFromNextMenu(2, kAway, round == 0 ? "online_killboard_menu.png" : "");
        bool asked = false;
        if (round == 1)
            copy.ui.OnNextModal([&](CWnd& question) {
                asked = true;
                EXPECT_EQ(question.GetWindowText(), "File Already Exists");
                copy.ClickControl(question, kFileExistsAppend);
            });
        copy.ClickWindow(BoardWindow()->m_grid, GridRowPoint(BoardWindow()->m_grid, 0), WxUi::Button::kRight);
        ASSERT_TRUE(RunUntil(copy.ui, [&] { return *chosen && std::filesystem::exists(saved) && (round == 0 || asked); }, 30000));
        copy.ui.Process(300);
    }
    const std::string text = OnlineFileText(saved);
    const size_t first = text.find("bert@example.org");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("bert@example.org", first + 1), std::string::npos) << text;
    // Close Roster hides the board and keeps it for the next time.
    copy.ClickWindow(*BoardWindow(), POINT{580, 427});
    ASSERT_TRUE(RunUntil(copy.ui, [] { return !BoardWindow()->IsWindowVisible(); }));
    EXPECT_EQ(StoredKillBoardKind(), 19);

    // The roster once bert is on the radio: both players, with their places.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_on_radio"); }, 180000));
    ASSERT_TRUE(copy.ClickSpot("View the Roster"));
    ASSERT_TRUE(RunUntil(copy.ui, [] {
        CRoom* room = CurrentOnlineRoom();
        return room && room->GetRosterWnd() && room->GetRosterWnd()->RowsReceived() == 2;
    }, 30000));
    CRosterWnd* roster = CurrentOnlineRoom()->GetRosterWnd();
    std::string row;
    roster->m_grid.GetRowText(0, row);
    EXPECT_EQ(row.substr(0, 5), "anna\t");
    EXPECT_NE(row.find("Headquarters A"), std::string::npos) << row;
    roster->m_grid.GetRowText(1, row);
    EXPECT_EQ(row.substr(0, 5), "bert\t");
    EXPECT_EQ(roster->m_grid.GetRowData(1), 6001) << row;
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(roster->GetSafeHwnd(), CapturePath("online_roster.png"), WxUi::ImageHasContent));

    // The roster's right-button menu: Player Info on anna's own row (the fifth line, after
    // the three sorts and the separator) brings her information dialog.
    const size_t ownedBefore = hq->OwnedWindowCount();
    chosen = copy.ChooseFromNextMenu(4, kAway);
    copy.ClickWindow(roster->m_grid, GridRowPoint(roster->m_grid, 0), WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *chosen && hq->OwnedWindowCount() > ownedBefore; }, 30000));
    info = dynamic_cast<CPlayerInfoDlg*>(hq->LatestOwnedWindow());
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return info->IsWindow() && info->GetDlgItemText(CPlayerInfoDlg::kHandle) == "anna"; }));
    ASSERT_TRUE(copy.ClickControl(*info, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !info->IsWindow(); }));
    // Go to location on bert's row: the host moves anna to his radio channel, the roster goes.
    chosen = copy.ChooseFromNextMenu(5, kAway, "online_roster_menu.png");
    copy.ClickWindow(roster->m_grid, GridRowPoint(roster->m_grid, 1), WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *chosen && OnlineCopy::InRoom("Radio Room"); }, 30000));
    EXPECT_EQ(CurrentOnlineRoom()->GetRoomNumber(), 6001);
    EXPECT_TRUE(copy.Capture("online_radio_anna.png"));
    // The arena's voice limit came from the host.
    EXPECT_EQ(g_VoiceTimeLimit, 2 * 60);
    OnlineRaise("anna_on_radio");

    // Push to talk: the real pointer held on Network Voice for two seconds.
    POINT talk{};
    ASSERT_TRUE(copy.HotSpotPoint("Network\nVoice", &talk));
    copy.ComeToTop();
    copy.View()->ClientToScreen(&talk);
    copy.ui.MouseMoveTo(talk.x, talk.y);
    copy.ui.MouseButton(true);
    EXPECT_TRUE(RunUntil(copy.ui, [] { return g_VoiceCapturing == 1; }, 5000));
    // Held on: the capture ends at the host's limit, with the button still down.
    EXPECT_TRUE(RunUntil(copy.ui, [] { return g_VoiceCapturing == 0; }, 30000));
    copy.ui.MouseButton(false);
    EXPECT_NE(RoomText().find("START SPEAKING:"), std::string::npos);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_heard"); }, 60000));

    // The complaint button at the chat line's end, pressed with the real pointer: the
    // complaint form opens (its picture drawn on the button); Cancel closes it.
    auto* view = dynamic_cast<CConferenceView*>(copy.View());
    ASSERT_NE(view, nullptr);
    RECT face{};
    view->m_ComplaintButton.GetClientRect(&face);
    copy.ClickWindow(view->m_ComplaintButton, Centre(face));
    auto complaintShown = [&] {
        return view->m_pComplaintDlg && view->m_pComplaintDlg->IsWindow() && view->m_pComplaintDlg->IsWindowVisible();
    };
    ASSERT_TRUE(RunUntil(copy.ui, complaintShown));
    EXPECT_TRUE(view->m_ComplaintButton.CurrentPicture().IsLoaded());
    ASSERT_TRUE(copy.ClickControl(*view->m_pComplaintDlg, IDCANCEL));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !complaintShown(); }));

    // Change Channel: the dialog shows the channel she is on, refuses 1000 and takes 2; the
    // host tunes her.
    POINT dial{};
    ASSERT_TRUE(copy.HotSpotPoint("Change Channel", &dial));
    bool tuned = false;
    copy.ui.OnNextModal([&](CWnd& w) {
        // The dialog opened on the press: the button is let go first.
        copy.ui.MouseButton(false);
        auto* dlg = dynamic_cast<CRadioChannelDlg*>(&w);
        if (!dlg) return ADD_FAILURE() << "not the channel dialog: " << w.GetWindowText();
        EXPECT_EQ(dlg->GetDlgItemText(CRadioChannelDlg::kChannel), "1");
        copy.ui.Process(200);
        copy.ui.CaptureWindowWhen(dlg->GetSafeHwnd(), CapturePath("online_radio_channel.png"), WxUi::ImageHasContent);
        // OK pressed with the real pointer: 1000 is refused with the dialog's message, 2
        // taken.
        auto pressOk = [&] {
            RECT ok{};
            ASSERT_TRUE(copy.ui.ControlScreenRect(dlg->GetSafeHwnd(), IDOK, &ok));
            copy.ui.MouseMoveTo((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
            copy.ui.MouseButton(true);
            copy.ui.MouseButton(false);
            copy.ui.Process(100);
        };
        const size_t boxes = copy.ui.MessageBoxTexts().size();
        copy.ui.AnswerMessageBox(IDOK);
        copy.ui.Type(*dlg, CRadioChannelDlg::kChannel, "1000");
        pressOk();
        EXPECT_TRUE(RunUntil(copy.ui, [&] { return copy.ui.MessageBoxTexts().size() > boxes; }, 10000))
            << "typed " << dlg->GetDlgItemText(CRadioChannelDlg::kChannel);
        if (copy.ui.MessageBoxTexts().size() > boxes) {
            EXPECT_EQ(copy.ui.MessageBoxTexts().back(), "Please enter a whole number from 1 to 999.");
        }
        EXPECT_TRUE(dlg->IsWindow()) << "1000 was taken";
        copy.ui.Type(*dlg, CRadioChannelDlg::kChannel, "2");
        pressOk();
        tuned = true;
    });
    copy.ClickView(dial);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return tuned && CurrentOnlineRoom()->GetRoomNumber() == 6002; }, 30000));
    EXPECT_TRUE(OnlineCopy::InRoom("Radio Room"));
    // The door: out of the radio room to the headquarters she came from (the channel she
    // tuned away from is no way out).
    EXPECT_EQ(CurrentOnlineRoom()->m_nPrevRoomNumber, 101);
    ASSERT_TRUE(copy.ClickSpot("Exit Radio Room"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Country A HQ"); }, 30000))
        << "now in " << g_pCurrentRoom->GetRoomNumber();
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 101);
    EXPECT_TRUE(copy.Capture("online_radio_exit.png"));
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

// The second copy (bert), started by the test above as a second process.
TEST(OnlineRoomsWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kRoomsSecondCopy)) GTEST_SKIP() << "started by the rooms test";
    const std::string where = std::string("127.0.0.1:") + std::getenv(kPortVariable);
    const std::string heard = std::getenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("bert", "bert-pw", where, kSpeech));
    // Fly Online Multiplayer, then Find User in the selection dialog instead of a theater.
    POINT pt{};
    auto& first = g_pCurrentRoom->HotSpots()[0];
    for (int y = 0; y < 768 && pt.x == 0; y += 4)
        for (int x = 0; x < 1024 && pt.x == 0; x += 4)
            if (first->m_pTip->HitTest(x, y)) pt = POINT{x, y};
    copy.ClickView(pt);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::SelectionShown(); }, 60000));
    ASSERT_TRUE(copy.ClickControl(*g_pArenaSelectDlg, CArenaSelectDlg::kFindUser));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return PlayerSearchDialog() && PlayerSearchDialog()->IsOpen(); }));
    CPlayerSearchDlg& search = *PlayerSearchDialog();
    ASSERT_TRUE(copy.ClickControl(search, CPlayerSearchDlg::kHandle));
    EXPECT_EQ(search.Type(), 2);
    ASSERT_TRUE(copy.ClickControl(search, CPlayerSearchDlg::kText));
    for (const char c : std::string("ANN")) {
        copy.ui.KeyTo(static_cast<UINT>(c), true);
        copy.ui.KeyTo(static_cast<UINT>(c), false);
    }
    ASSERT_TRUE(copy.ClickControl(search, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return PlayerListDialog() && PlayerListDialog()->IsOpen(); }, 30000));
    CPlayerListDlg& list = *PlayerListDialog();
    ASSERT_EQ(list.DisplayRows().size(), 1u);
    EXPECT_EQ(list.DisplayRows()[0].substr(0, 5), "anna\t");
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(list.GetSafeHwnd(), CapturePath("online_player_list.png"), WxUi::ImageHasContent));
    // Go to Arena: the arena anna is in, then the first club.
    ASSERT_TRUE(copy.ClickControl(list, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InClub(); }, 90000))
        << "room " << (g_pCurrentRoom ? g_pCurrentRoom->GetTitle() : "none") << ", log-on state "
        << (dynamic_cast<CArena*>(g_pCurrentRoom) ? dynamic_cast<CArena*>(g_pCurrentRoom)->Logon().State() : -1)
        << ", arena " << g_System.GetArenaNumber() << ", text [" << RoomText() << "]";
    OnlineRaise("bert_in_arena");

    // The same channel: through the headquarters to the radio room.
    ASSERT_TRUE(copy.ClickSpot("Go to\r\nHeadquarters"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Country A HQ"); }, 30000));
    ASSERT_TRUE(copy.ClickSpot("Move to Radio Room"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Radio Room"); }, 30000));
    EXPECT_EQ(CurrentOnlineRoom()->GetRoomNumber(), 6001);
    copy.ui.Process(1000);
    const std::uintmax_t before = DiskAudioFileSize(heard);
    const double quiet = SampleLevelDb(ReadDiskAudioSamples(heard, before > 64000 ? before - 64000 : 0));
    OnlineRaise("bert_on_radio");
    // Anna's voice comes out of bert's sound device.
    double level = -200;
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        const std::uintmax_t now = DiskAudioFileSize(heard);
        level = SampleLevelDb(ReadDiskAudioSamples(heard, now > 32000 ? std::max(before, now - 32000) : before));
        return level > quiet + 20 && level > -40;
    }, 120000)) << "quiet " << quiet << " dB, with the voice " << level << " dB";
    std::printf("radio room: bert's output %.1f dB before the voice, %.1f dB with it\n", quiet, level);
    EXPECT_TRUE(copy.Capture("online_radio_bert.png"));
    OnlineRaise("bert_heard");
}

}  // namespace onlinecopies
