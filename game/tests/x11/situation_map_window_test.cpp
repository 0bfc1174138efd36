// The situation map through the real program under the virtual X server: the host program
// and two copies of the game (the second on an X server of its own). Bert walks from the
// officers club to the map, clicks a field's label and goes to its ready room with the
// Airfield Information dialog's button. Anna walks to the map: the arena's fields are drawn
// with their labels; a click on the map asks for the radar, which shows bert at his field;
// she opens a field's information with a click on its label and the strategic report from
// its hot spot, then chooses a field of her own. The screens are captured.
#include "online/online_dialogs.h"
#include "online_flight_steps.h"

#include <set>

namespace onlinecopies {
namespace {

constexpr const char* kMapSecondCopy = "SKYREN_SITMAP_SECOND_COPY";

}  // namespace

TEST(SituationMapWindow, FieldsContactsReportsAndTheChoiceOfAField) {
    if (std::getenv(kMapSecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    ASSERT_TRUE(run.StartHost());
    const std::string& hostOut = run.log;

    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", run.where));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(hostOut);

    const pid_t second = run.StartSecond("SituationMapWindow.DISABLED_SecondCopy", kMapSecondCopy);
    ASSERT_NE(second, 0);

    // Anna's map: the arena's eight fields, labelled.
    ASSERT_TRUE(ToTheMap(copy)) << "room " << (g_pCurrentRoom ? g_pCurrentRoom->GetTitle() : "none") << ", fields "
                                << g_MapObjects.entries.size();
    EXPECT_EQ(g_MapObjects.entries.size(), 8u);
    // The ground under them: more than the background and the grid's and labels' colours.
    EXPECT_GT(std::set<uint8_t>(Map()->Shown().begin(), Map()->Shown().end()).size(), 8u);
    EXPECT_TRUE(copy.Capture("sitmap_fields.png"));

    // Bert at his field: a click on the open map asks for the radar, which shows him.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_at_field"); }, 180000)) << OnlineFileText(hostOut);
    EXPECT_NE(OnlineFileText(hostOut).find("to the ready room of Tangmere"), std::string::npos);
    const RECT mr = Map()->MapRect();
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        copy.ClickView(POINT{mr.left + 20, mr.bottom - 20});
        return ContactCells() > 0;
    }, 30000));
    EXPECT_TRUE(copy.Capture("sitmap_contacts.png"));

    // A click on a field's label: its information.
    POINT label{};
    ASSERT_TRUE(LabelPoint("A:Bigg", &label));
    copy.ClickView(label);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Map()->AirfieldDialog() && Map()->AirfieldDialog()->IsWindow(); }));
    CAirfieldInfoDlg* info = Map()->AirfieldDialog();
    ASSERT_EQ(info->List().GetCount(), 1);
    EXPECT_EQ(info->List().GetText(0), "A:Biggin Hill\tOpen\t100\t100\t100\tUnknown");
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(info->GetSafeHwnd(), CapturePath("sitmap_airfield.png"), WxUi::ImageHasContent));

    // The strategic report: the three countries and the arena's factories and depots.
    ASSERT_TRUE(copy.ClickSpot("Strategic\nInformation"));
    ASSERT_TRUE(RunUntil(copy.ui, [] {
        return Map()->StrategicReport() && Map()->StrategicReport()->Countries().size() == 3 &&
               !Map()->StrategicReport()->Facilities().empty();
    }, 30000));
    EXPECT_EQ(Map()->StrategicReport()->Countries()[0].substr(0, 2), "A\t");
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(Map()->StrategicReport()->GetSafeHwnd(), CapturePath("sitmap_report.png"),
                                          WxUi::ImageHasContent));

    // The after-action reports: the host's summary of her sorties.
    ASSERT_TRUE(copy.ClickSpot("After Action\nReports"));
    ASSERT_TRUE(RunUntil(copy.ui, [] {
        return Map()->AfterAction() && Map()->AfterAction()->m_strText.rfind("Sorties 0", 0) == 0;
    }, 30000));
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(Map()->AfterAction()->GetSafeHwnd(), CapturePath("sitmap_after_action.png"),
                                          WxUi::ImageHasContent));

    // Zoom In, pressed four times: a quarter of the range less each time.
    const int32_t range = Map()->View().range;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(copy.ClickSpot("Zoom In"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Map()->RepeatCommand() == -1; }));
    EXPECT_NEAR(Map()->View().range, range * 0.75 * 0.75 * 0.75 * 0.75, range / 100.0);
    EXPECT_TRUE(copy.Capture("sitmap_zoomed.png"));
    // Zoom Out as often: the fields are in view again.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(copy.ClickSpot("Zoom Out"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Map()->RepeatCommand() == -1; }));
    EXPECT_GT(Map()->View().range, range * 0.75 * 0.75 * 0.75 * 0.75);
    // Anna chooses Manston: its label, then Go To Airfield.
    ASSERT_TRUE(LabelPoint("A:Mans", &label));
    copy.ClickView(label);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Map()->AirfieldDialog() && Map()->AirfieldDialog()->IsWindow(); }));
    ASSERT_TRUE(copy.ClickControl(*Map()->AirfieldDialog(), IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineFileText(hostOut).find("to the ready room of Manston") != std::string::npos; },
                         30000))
        << OnlineFileText(hostOut);
    // The host's move takes her into Manston's ready room.
    EXPECT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Ready Room"); }, 30000));
    OnlineRaise("anna_done");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(SituationMapWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kMapSecondCopy)) GTEST_SKIP() << "started by the map test";
    const std::string where = std::string("127.0.0.1:") + std::getenv(kPortVariable);
    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("bert", "bert-pw", where));
    ASSERT_TRUE(copy.FlyOnline());
    ASSERT_TRUE(ToTheMap(copy));
    POINT label{};
    ASSERT_TRUE(LabelPoint("A:Tang", &label));
    copy.ClickView(label);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Map()->AirfieldDialog() && Map()->AirfieldDialog()->IsWindow(); }));
    EXPECT_TRUE(copy.ui.IsReady());
    ASSERT_TRUE(copy.ClickControl(*Map()->AirfieldDialog(), IDOK));
    // The host's move takes him into Tangmere's ready room.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Ready Room"); }, 30000));
    EXPECT_TRUE(copy.Capture("sitmap_bert.png"));
    OnlineRaise("bert_at_field");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_done"); }, 240000));
}

}  // namespace onlinecopies
