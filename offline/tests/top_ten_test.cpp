// The top ten board: where a score goes (ties stay above), the write-back up to the first
// empty row, the four-digit dates beside rows of the old two-digit form, the offer (a total
// failure never, Notify / KeepScore, Cancel), the dialog's stored choices, the layout, the
// board's corner; and the offer made after the debrief page's first paint, not inside it.
// The campaign's closing screen: its timing, picture name and the sound calls in order.
#include <gtest/gtest.h>

#include <random>

#include "core/system.h"
#include "core/user.h"
#include "offline/campaign_end.h"
#include "offline/debrief_window.h"
#include "frontend/sound_manager.h"
#include "offline/top_ten.h"
#include "testsupport/headless_ui.h"
#include "testsupport/bmp_writer.h"
#include "testsupport/core_sandbox.h"

namespace {

std::tm Day(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    return t;
}

struct TopTenFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    void SetUp() override {
        ASSERT_TRUE(g_System.InitDirectories());
        GlobalTopTen().Clear();
    }
    void TearDown() override {
        SetSound(nullptr);
        GlobalTopTen().Clear();
        SetHighScorePrompt(nullptr);
        CloseTopTen();
    }
    // Rows of the profile: scores only.
    void Board(std::initializer_list<int32_t> scores) {
        int row = 1;
        for (int32_t s : scores) {
            const std::string section = "TopScore" + std::to_string(row++);
            g_System.GetProfile().WriteProfileInt(section, "Score", s);
            g_System.GetProfile().WriteProfileString(section, "Title", "T" + std::to_string(s));
        }
    }
    static int32_t ProfileScore(int row) {
        return g_System.GetProfile().GetProfileInt("TopScore" + std::to_string(row), "Score", -99);
    }
};

TEST_F(TopTenFixture, AnEmptyBoardTakesAnyScoreAsRowOneAndWritesOnlyThatRow) {
    TopTenTable& t = GlobalTopTen();
    EXPECT_TRUE(t.Read(0));
    t.Write(0, "Dover", "ABCD", Day(1998, 3, 5));
    EXPECT_EQ(t.Rows()[0].initials, "ABC");
    EXPECT_EQ(t.Rows()[0].date, " 3/ 5/1998");
    EXPECT_EQ(ProfileScore(1), 0);
    EXPECT_EQ(ProfileScore(2), -99);  // not written
    // The profile keeps no leading blanks.
    EXPECT_EQ(g_System.GetProfile().GetProfileString("TopScore1", "Date", ""), "3/ 5/1998");
}

TEST_F(TopTenFixture, TiesStayAboveAndRowTenDropsOut) {
    Board({900, 800, 800, 700, 600, 500, 400, 300, 200, 100});
    TopTenTable& t = GlobalTopTen();
    EXPECT_FALSE(t.Read(100));  // equal to row 10 does not enter
    EXPECT_TRUE(t.Read(101));
    const struct {
        int32_t score, position;
    } cases[] = {{1000, 0}, {900, 1}, {801, 1}, {800, 3}, {101, 9}, {100, 10}};
    for (const auto& c : cases) EXPECT_EQ(t.InsertPosition(c.score), c.position) << c.score;
    t.Write(800, "New", "NEW", Day(2026, 12, 17));
    EXPECT_EQ(t.Rows()[3].title, "New");
    EXPECT_EQ(t.Rows()[2].title, "T800");
    EXPECT_EQ(t.Rows()[9].score, 200);
    for (int row = 1; row <= 10; ++row) EXPECT_EQ(ProfileScore(row), t.Rows()[size_t(row - 1)].score);
    EXPECT_EQ(t.Rows()[3].date, "12/17/2026");
}

TEST_F(TopTenFixture, ReadingStopsAtTheFirstNegativeScoreAndOldDatesReadAsWritten) {
    Board({500, 400, -1, 300});
    g_System.GetProfile().WriteProfileString("TopScore1", "Date", " 3/ 5/98");
    TopTenTable& t = GlobalTopTen();
    EXPECT_TRUE(t.Read(1));
    EXPECT_EQ(t.Rows()[1].score, 400);
    EXPECT_EQ(t.Rows()[2].score, -1);
    EXPECT_EQ(t.Rows()[3].score, -1);  // behind the empty row: not read
    EXPECT_EQ(t.Rows()[0].date, "3/ 5/98");
    t.Write(450, "Mid", "M", Day(2027, 1, 2));
    EXPECT_EQ(ProfileScore(2), 450);
    EXPECT_EQ(ProfileScore(3), 400);
    EXPECT_EQ(g_System.GetProfile().GetProfileString("TopScore1", "Date", ""), "3/ 5/98");
    EXPECT_EQ(ProfileScore(4), 300);  // the old row behind the gap is left alone
}

// Seeded random scores, titles and initials written one after another: the board read back
// from the profile by a fresh table is the one in memory, in descending order.
TEST_F(TopTenFixture, BoardReadBackEqualsTheWrittenOneOverRandomScores) {
    std::mt19937 random(4642);
    for (int round = 0; round < 40; ++round) {
        const int32_t score = int32_t(random() % 3000);
        TopTenTable& t = GlobalTopTen();
        if (!t.Read(score)) continue;
        const std::string title = "Mission " + std::to_string(random() % 100) + (random() % 2 ? " over Calais" : "");
        const std::string initials(1 + random() % 3, char('A' + random() % 26));
        t.Write(score, title, initials, Day(1990 + int(random() % 40), 1 + int(random() % 12), 1 + int(random() % 28)));
        const auto written = t.Rows();
        TopTenTable fresh;
        fresh.Read(0);
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(fresh.Rows()[i].score, written[i].score) << round << " row " << i;
            EXPECT_EQ(fresh.Rows()[i].title, written[i].title);
            EXPECT_EQ(fresh.Rows()[i].initials, written[i].initials);
            // The profile keeps no leading blank of a date.
            const size_t lead = written[i].date.find_first_not_of(' ');
            EXPECT_EQ(fresh.Rows()[i].date, lead == std::string::npos ? "" : written[i].date.substr(lead));
            if (i > 0 && written[i].score >= 0) { EXPECT_LE(written[i].score, written[i - 1].score); }
        }
    }
}

TEST_F(TopTenFixture, OfferAsksRecordsSilentlyOrNever) {
    int asked = 0;
    auto prompt = [&](const std::string& initials, bool show) {
        ++asked;
        EXPECT_EQ(initials, "PJ");
        EXPECT_TRUE(show);
        return HighScoreAnswer{true, "XYZ", true};
    };
    auto& profile = g_System.GetProfile();
    profile.WriteProfileString("TopScore", "Initials", "PJ");
    bool show = false;
    // A total failure never enters, whatever its score.
    EXPECT_EQ(OfferTopTenScore(5000, true, "M", prompt, Day(2026, 1, 1), &show), TopTenOffer::Failure);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(OfferTopTenScore(5000, false, "M", prompt, Day(2026, 1, 1), &show), TopTenOffer::Asked);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(show);
    EXPECT_EQ(profile.GetProfileString("TopScore", "Initials", ""), "XYZ");
    EXPECT_EQ(GlobalTopTen().Rows()[0].initials, "XYZ");
    // Cancel records nothing.
    auto cancel = [&](const std::string&, bool) { return HighScoreAnswer{false, "NO", false}; };
    EXPECT_EQ(OfferTopTenScore(6000, false, "M", cancel, Day(2026, 1, 1), &show), TopTenOffer::Cancelled);
    EXPECT_EQ(GlobalTopTen().Rows()[0].score, 5000);
    // Notify 0, KeepScore 1: silently with the stored initials.
    profile.WriteProfileInt("TopScore", "Notify", 0);
    EXPECT_EQ(OfferTopTenScore(7000, false, "M", prompt, Day(2026, 1, 1), &show), TopTenOffer::Recorded);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GlobalTopTen().Rows()[0].initials, "XYZ");
    EXPECT_FALSE(show);
    // Both 0: never.
    profile.WriteProfileInt("TopScore", "KeepScore", 0);
    EXPECT_EQ(OfferTopTenScore(8000, false, "M", prompt, Day(2026, 1, 1), &show), TopTenOffer::NotRecorded);
    EXPECT_EQ(GlobalTopTen().Rows()[0].score, 7000);
}

TEST_F(TopTenFixture, DialogStoresNeverShowAndNeverRecord) {
    CHighScoreDlg dlg;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CDialog&>(w);
        EXPECT_EQ(d.IsDlgButtonChecked(1518), 1);
        ui.Click(d, 1520);
        ui.Click(d, 1519);
        ui.Type(d, 1147, "AB");
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strInitials, "AB");
    EXPECT_EQ(g_System.GetProfile().GetProfileInt("TopScore", "Notify", 1), 0);
    EXPECT_EQ(g_System.GetProfile().GetProfileInt("TopScore", "KeepScore", 1), 0);
}

TEST(TopTenLayout, ColumnsAndCorner) {
    const TopTenLayout l = TopTenLayoutFor(16, 8);
    EXPECT_EQ(l.table.left, 22);
    EXPECT_EQ(l.rowStep, (384 - 56) / 11);
    EXPECT_EQ(l.x[1], 22 + 36);
    EXPECT_EQ(l.x[2], 22 + 36 + 60);
    EXPECT_EQ(l.x[3], 22 + 36 + 60 + 72);
    EXPECT_EQ(l.x[4], 617 - 96);
    EXPECT_EQ(TopTenWindowCorner(1024, 768).x, 212);
    EXPECT_EQ(TopTenWindowCorner(1024, 768).y, 164);
    EXPECT_EQ(TopTenWindowCorner(660, 500).x, 20);  // 10, doubled
    EXPECT_EQ(TopTenWindowCorner(640, 480).x, 0);
}

// The High Score! dialog is modal: the debrief page's first paint only asks for it; it runs
// after the paint, once, and a second paint asks nothing.
TEST_F(TopTenFixture, TheOfferRunsAfterTheFirstPaintOnly) {
    int asked = 0;
    SetHighScorePrompt([&](const std::string&, bool) {
        ++asked;
        return HighScoreAnswer{true, "AB", false};
    });
    OfflineDebrief d;
    d.score = 300;
    d.lines = {"Aviator Status:"};
    {
        CDebriefBaseWnd wnd(d);
        ASSERT_TRUE(wnd.Create());
        wnd.m_page.SendMessage(WM_PAINT);
        EXPECT_EQ(asked, 0) << "asked inside the paint";
        ui.Pump();
        EXPECT_EQ(asked, 1);
        ASSERT_NE(g_TopTenWnd, nullptr);
        wnd.m_page.SendMessage(WM_PAINT);
        ui.Pump();
        EXPECT_EQ(asked, 1);
    }
    EXPECT_EQ(g_TopTenWnd, nullptr);  // the board went with its debriefing
}

// The sound manager's calls as the closing screen makes them.
struct RecordingSound : RoomSound {
    std::vector<std::string> calls;
    bool card = true;
    void SetMusicState(int s) override { calls.push_back("music " + std::to_string(s)); }
    void SetMasterVolume(int v) override { calls.push_back("volume " + std::to_string(v)); }
    int LoadSoundFile(const std::string& p) override {
        calls.push_back("load " + p.substr(p.rfind('\\') + 1));
        return card ? 1 : 0;
    }
    int UnloadSoundFile(const std::string& p) override {
        calls.push_back("unload " + p.substr(p.rfind('\\') + 1));
        return 1;
    }
    int LoadSample(const std::string&, const std::string& name, int index, int volume, int, int) override {
        calls.push_back("sample " + name + " " + std::to_string(index) + " " + std::to_string(volume));
        return card ? 1 : 0;
    }
    long PlaySample(int index) override {
        calls.push_back("play " + std::to_string(index));
        return 0;
    }
    void StopSample(int index) override { calls.push_back("stop " + std::to_string(index)); }
    void Panic() override { calls.push_back("panic"); }
    void Update() override { calls.push_back("update"); }
};

TEST(CampaignEnd, TimingAndPictureNames) {
    const struct {
        int32_t ending;
        const char* piece;
        uint32_t ms;
    } cases[] = {{1, "END1", 23000}, {2, "END2", 24000}, {3, "END3", 35000}, {0, "", 0}, {4, "", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CampaignEndTimingFor(c.ending).piece, c.piece);
        EXPECT_EQ(CampaignEndTimingFor(c.ending).closeMs, c.ms);
    }
    EXPECT_EQ(CampaignEndPictureName("cmpend_X.dib", 3), "cmpend_2.dib");
    EXPECT_EQ(CampaignEndPictureName("promoteX.dib", 1), "promote0.dib");
    EXPECT_EQ(CampaignEndPictureName("warend_X.dib", 2), "warend_1.dib");
}

TEST_F(TopTenFixture, ClosingScreenSoundsInOrderAndAMissingPictureShowsNothing) {
    RecordingSound sound;
    SetSound(&sound);
    {
        CCampaignEndDlg dlg;
        EXPECT_EQ(dlg.SetUp("cmpend_X.dib", 2), 2);
        EXPECT_TRUE(sound.calls.empty());
    }
    for (const char* digit : {"0", "1", "2"})
        box.Write(std::string("game/DIBS/cmpend_") + digit + ".dib", testsupport::WriteWindowsBmp(testsupport::TestImage(8, 6)));
    ASSERT_TRUE(g_System.InitDirectories());  // the pictures folder exists now
    {
        CCampaignEndDlg dlg;
        ASSERT_TRUE(dlg.Prepare("cmpend_X.dib", 2));
        EXPECT_EQ(dlg.m_strPicture, CampaignEndPictureName("cmpend_X.dib", g_User.GetScreenResolution()));
        dlg.OnTimerTick(CCampaignEndDlg::kStepTimer);
        dlg.StopSounds();
    }
    const std::vector<std::string> expected = {"music -2", "volume 126", "load ENDCPHQ0.QTB", "sample END2 58 126",
                                               "play 58",  "update",     "panic",             "stop 58",
                                               "unload ENDCPHQ0.QTB", "music -1"};
    EXPECT_EQ(sound.calls, expected);
    // Without a sound card: the CD's copy is tried, and the screen goes on silently.
    sound.calls.clear();
    sound.card = false;
    {
        CCampaignEndDlg dlg;
        ASSERT_TRUE(dlg.Prepare("cmpend_X.dib", 3));
    }
    ASSERT_GE(sound.calls.size(), 4u);
    EXPECT_EQ(sound.calls[2], "load ENDCPHQ0.QTB");
    EXPECT_EQ(sound.calls[3], "load ENDCPHQ0.QTB");
    SetSound(nullptr);
}

}  // namespace
