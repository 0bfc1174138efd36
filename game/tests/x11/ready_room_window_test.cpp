// The ready room through the real program under the virtual X server: the host program and a
// copy of the game. Anna reaches the first officers club, types "/go" and the name of one of
// her country's fields: the host moves her into that field's ready room. She clicks Select
// Plane, points at the B-17's tile on the real tiles and clicks it, sets fuel and bombs in
// the real Plane Setup dialog with the keys and OK, sees the B-17's silhouette on the
// chart, and clicks Fly: the host receives (3,5). The screens are captured.
#include <algorithm>
#include <cctype>

#include "testsupport/dialog_view.h"
#include "frontend/notice_dialogs.h"
#include "frontend/plane_select.h"
#include "online/plane_setup.h"
#include "online/ready_room.h"
#include "online_copies.h"
#include "world/world_objects.h"

namespace onlinecopies {
namespace {

constexpr int kBomber = 10;  // the B-17

CReadyRoom* Ready() { return dynamic_cast<CReadyRoom*>(g_pCurrentRoom); }

// A field of the player's country whose name the chat line can take from the keys.
std::string OwnFieldName(int country) {
    for (int32_t n = ODT_FirstAirfield(); n > 0; n = ODT_NextAirfield()) {
        if (ODT_GetObjectCountry(ODT_GetAirfieldObject(n)) != country) continue;
        const char* name = ODT_GetAirfieldName(n);
        if (!name || !*name) continue;
        const std::string s = name;
        if (std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == ' '; }))
            return s;
    }
    return {};
}

// A line with its leading "/" typed with the real keys.
void TypeCommand(OnlineCopy& copy, const std::string& rest) {
    copy.ui.KeyTo(0xBF, true);  // the '/' key
    copy.ui.KeyTo(0xBF, false);
    copy.TypeLine(rest);
}

// The real pointer on a point of a dialog's control, in the control's own pixels.
void PointInControl(WxUi& ui, CDialog& dlg, int id, POINT at, bool click) {
    RECT r{};
    ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), id, &r));
    ui.MouseMoveTo(r.left + at.x, r.top + at.y);
    if (click) {
        ui.MouseButton(true);
        ui.MouseButton(false);
    }
    ui.Process(150);
}

// Replaces an edit's text with the real pointer and keys: a click into it, Ctrl+A.
void RetypeEdit(OnlineCopy& copy, CDialog& dlg, int id, const std::string& text) {
    ASSERT_TRUE(copy.ClickControl(dlg, id));
    // Ctrl+A takes the whole text, which the typed digits replace.
    copy.ui.KeyTo(VK_CONTROL, true);
    copy.ui.KeyTo('A', true);
    copy.ui.KeyTo('A', false);
    copy.ui.KeyTo(VK_CONTROL, false);
    for (const char c : text) {
        copy.ui.KeyTo(static_cast<UINT>(c), true);
        copy.ui.KeyTo(static_cast<UINT>(c), false);
    }
    copy.ui.Process(100);
}

}  // namespace

TEST(ReadyRoomWindow, MovedIntoAReadyRoomThePlayerChoosesAPlaneSetsItUpAndAsksToFly) {
    HostProgram host;
    ASSERT_TRUE(host.Start("127.0.0.1"));
    const std::string hostOut = (host.folder.path() / "host.out").string();
    const std::string where = "127.0.0.1:" + std::to_string(host.port);
    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", where));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(hostOut);

    // "/go" with a field of her country: the host moves her into its ready room.
    const std::string field = OwnFieldName(g_User.GetCountry());
    ASSERT_FALSE(field.empty()) << "no field of country " << g_User.GetCountry();
    copy.ClickView(POINT{20, 20});
    TypeCommand(copy, "go " + field);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Ready Room"); }, 30000))
        << (g_pCurrentRoom ? g_pCurrentRoom->GetTitle() : "no room") << "\n" << RoomText();
    const int32_t number = Ready()->GetRoomNumber();
    EXPECT_EQ(number / 1000, g_User.GetCountry());
    EXPECT_TRUE(IsReadyRoomNumber(number));
    EXPECT_TRUE(copy.Capture("online_ready_room.png"));

    // Select Plane: the host's mask and list open the tiles; the B-17's tile is pointed at
    // (highlighted) and clicked with the real pointer.
    bool tilesShown = false, highlighted = false, setupShown = false;
    int artDialogs = 0;
    std::function<void(CWnd&)> setUp = [&](CWnd& w) {
        if (auto* art = dynamic_cast<CCockpitArtDlg*>(&w)) {
            // The art of another detail level or the generic art: the offered choice.
            ++artDialogs;
            copy.ui.MouseButton(false);
            copy.ui.OnNextModal(setUp);
            const int button = DlgItemEnabled(*art, IDOK) ? IDOK : kScaleArtworkId;
            copy.ClickControl(*art, button);
            return;
        }
        auto* dlg = dynamic_cast<CPlaneSetupDlg*>(&w);
        ASSERT_NE(dlg, nullptr);
        setupShown = true;
        // The dialog came up while the tile's click was still held: it is let go.
        copy.ui.MouseButton(false);
        copy.ui.Process(300);
        EXPECT_EQ(dlg->GetWindowText(), "Bomber Set-up");
        RetypeEdit(copy, *dlg, CPlaneSetupDlg::kFuel, "75");
        RetypeEdit(copy, *dlg, CPlaneSetupDlg::kBombs, "4");
        EXPECT_EQ(dlg->GetDlgItemText(CPlaneSetupDlg::kFuel), "75");
        EXPECT_EQ(dlg->GetDlgItemText(CPlaneSetupDlg::kBombs), "4");
        copy.ui.CaptureWindowWhen(dlg->GetSafeHwnd(), CapturePath("online_plane_setup.png"), WxUi::ImageHasContent);
        copy.ClickControl(*dlg, IDOK);
    };
    copy.ui.OnNextModal([&](CWnd& w) {
        auto* tiles = dynamic_cast<CPlaneSelectDlg*>(&w);
        ASSERT_NE(tiles, nullptr);
        tilesShown = true;
        // The host's answer came while Select Plane's button was still held: it is let go.
        copy.ui.MouseButton(false);
        copy.ui.Process(500);
        const PlaneTile* b17 = nullptr;
        for (const PlaneTile& t : tiles->Tiles())
            if (t.type == kBomber) b17 = &t;
        ASSERT_NE(b17, nullptr);
        RECT grid{};
        ASSERT_TRUE(copy.ui.ControlScreenRect(tiles->GetSafeHwnd(), CPlaneSelectDlg::kTiles, &grid));
        // The tile's centre in the grid control's pixels (the control may be drawn at another size).
        const int gx = (b17->rect.left + b17->rect.right) / 2 * (grid.right - grid.left) / tiles->Width();
        const int gy = (b17->rect.top + b17->rect.bottom) / 2 * (grid.bottom - grid.top) / tiles->Height();
        PointInControl(copy.ui, *tiles, CPlaneSelectDlg::kTiles, POINT{gx, gy}, false);
        highlighted = tiles->TypeState(kBomber) == 2;

        copy.ui.CaptureWindowWhen(tiles->GetSafeHwnd(), CapturePath("online_plane_tiles.png"), WxUi::ImageHasContent);
        copy.ui.OnNextModal(setUp);
        PointInControl(copy.ui, *tiles, CPlaneSelectDlg::kTiles, POINT{gx, gy}, true);
        // A tile that took no click would leave the tiles up: they are closed, and the test fails.
        if (tiles->GetModalResult() == -1) {
            ADD_FAILURE() << "the click on the B-17's tile was not taken";
            tiles->EndDialog(IDCANCEL);
        }
    });
    ASSERT_TRUE(copy.ClickSpot("Select Plane"));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return setupShown && OnlineCopy::InRoom("Ready Room"); }, 30000))
        << "tiles " << tilesShown << " art dialogs " << artDialogs;
    EXPECT_TRUE(highlighted);
    EXPECT_EQ(g_User.GetPlane(), kBomber);
    EXPECT_EQ(g_User.GetFuel(), 75);
    EXPECT_EQ(g_User.GetBombLoad(), 4);
    // The host confirms the B-17 and takes the bombs without a refusal.
    copy.ui.Process(1000);
    EXPECT_EQ(g_User.GetPlane(), kBomber);
    EXPECT_EQ(RoomText().find("cannot load"), std::string::npos) << RoomText();
    ASSERT_NE(Ready(), nullptr);
    EXPECT_NE(Ready()->Silhouette(), nullptr) << "the B-17's silhouette";
    EXPECT_TRUE(copy.Capture("online_ready_room_b17.png"));

    // Fly: (3,5) reaches the host (a host without the flight launch refuses it in its log;
    // one with it starts the flight).
    ASSERT_TRUE(copy.ClickSpot("Fly"));
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        return OnlineFileText(hostOut).find("(3,5)") != std::string::npos || g_System.GetRunMode() == 5;
    }, 20000)) << OnlineFileText(hostOut);
}

}  // namespace onlinecopies
