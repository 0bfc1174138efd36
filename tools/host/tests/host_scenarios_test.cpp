// The host's scheduled scenario scripted through two players of the Channel arena: the
// sides, groups and roles the join wizard asks for, the preparation, the launch at the
// start time and the debrief; and the scenario file's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testsupport/temp_dir.h"
#include "tools/host/host_scenarios.h"
#include "tools/host/tests/host_fixture.h"

using namespace hosttest;

namespace {

struct ScenarioHost : HostFixture {
    int anna = 0, bert = 0;
    void SetUp() override {
        settings.scenario = "channel_raid";
        settings.scenarioStart = 1;
        HostFixture::SetUp();
        ASSERT_TRUE(core->ScenarioScheduled());
        core->Tick(0);
        anna = Online("anna", "secret");  // country 1: the defence
        bert = Online("bert", "hunter2");  // country 2: the raid
        for (const int sid : {anna, bert}) {
            Send(sid, 3, 4, [](CHostMessage& m) { m.PutNumber(1, 1); });
            Take(sid);
        }
    }
    template <typename Fill>
    void Send(int sid, int cls, int kind, Fill fill) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(cls, kind));
        fill(m);
        core->Receive(sid, Client(m));
    }
    void Send(int sid, int cls, int kind) { Send(sid, cls, kind, [](CHostMessage&) {}); }
    // The one message of (cls, kind) among what the host sent.
    Received One(int sid, int cls, int kind) {
        Received found;
        int n = 0;
        for (const Received& r : Take(sid))
            if (r.cls == cls && r.kind == kind) found = r, ++n;
        EXPECT_EQ(n, 1) << cls << "," << kind;
        return found;
    }
};

std::string ReadShort(CHostMessage& m) {
    std::string s;
    m.GetShortString(s);
    return s;
}
int Byte(CHostMessage& m) {
    int16_t v = 0;
    m.GetByte(v);
    return v;
}

}  // namespace

TEST_F(ScenarioHost, TheWizardsQuestionsAreAnsweredForThePlayersSide) {
    Send(anna, 16, 1);
    CHostMessage sides = Reading(One(anna, 16, 1));
    EXPECT_EQ(ReadShort(sides), "Adlertag, 13 August 1940: the Luftwaffe over the Channel");
    const int lines = Byte(sides);
    EXPECT_EQ(lines, 5);
    for (int i = 0; i < lines; ++i) ReadShort(sides);
    EXPECT_EQ(Byte(sides), 1);  // pairing: the Axis attacks
    EXPECT_EQ(Byte(sides), 1);  // the offensive country, 0-based
    // Fighter pilots open, fighter gunners none, bomber pilots and gunners open.
    EXPECT_EQ(Byte(sides), 0);
    EXPECT_EQ(Byte(sides), 2);
    EXPECT_EQ(Byte(sides), 0);
    EXPECT_EQ(Byte(sides), 0);
    EXPECT_EQ(Byte(sides), 0);  // the defensive country
    for (const int status : {0, 2, 2, 2}) EXPECT_EQ(Byte(sides), status);
    EXPECT_EQ(Byte(sides), 0);  // anna's own side offered

    Send(anna, 16, 2);
    CHostMessage groups = Reading(One(anna, 16, 2));
    EXPECT_EQ(Byte(groups), 0);  // her force first: the Allies
    ASSERT_EQ(Byte(groups), 2);
    EXPECT_EQ(ReadShort(groups), "602 Squadron");
    EXPECT_EQ(groups.GetNumber(1), 3);

    // At a field without a group of her side the role is refused; at Tangmere it is offered.
    Move(anna, 1001);
    Take(anna);
    Send(anna, 16, 3);
    bool refused = false;
    for (const Received& r : Take(anna)) refused = refused || r.body == ErrorBody(23, 3, 16, 3);
    EXPECT_TRUE(refused);
    Move(anna, 1003);
    Take(anna);
    Send(anna, 16, 3);
    CHostMessage role = Reading(One(anna, 16, 3));
    EXPECT_EQ(ReadShort(role), "602 Squadron");
    EXPECT_EQ(Byte(role), 0);
    EXPECT_EQ(Byte(role), 4);

    Send(anna, 16, 4, [](CHostMessage& m) { m.PutByte(1); });
    Send(anna, 16, 5);
    CHostMessage prep = Reading(One(anna, 16, 5));
    EXPECT_EQ(ReadShort(prep), "602 Squadron");
    EXPECT_EQ(Byte(prep), 1);  // takeoff in a minute
    EXPECT_EQ(Byte(prep), 1);  // a pilot may reserve
    EXPECT_EQ(prep.GetNumber(1), 12);

    // Her place is taken: the group list shows it.
    Send(bert, 16, 2);
    Take(bert);
    Send(anna, 16, 2);
    CHostMessage again = Reading(One(anna, 16, 2));
    Byte(again);
    Byte(again);
    ReadShort(again);
    again.GetNumber(1);
    Byte(again);
    EXPECT_EQ(Byte(again), 1);
}

TEST_F(ScenarioHost, AtTheStartThePilotTakesOffAndTheStaffOfficerIsDebriefedAfter) {
    Move(anna, 1003);
    Move(bert, 2012);  // Abbeville
    Take(anna);
    Take(bert);
    Send(anna, 16, 4, [](CHostMessage& m) { m.PutByte(1); });
    Send(anna, 16, 5);
    Send(bert, 16, 5);  // a staff officer of KG 51
    Take(anna);
    Take(bert);
    core->Tick(59);
    EXPECT_TRUE(Take(anna).empty());
    core->Tick(60);
    // The launch (12,2), then the flight's lines.
    const std::string launch = core->TakeOutput(anna);
    EXPECT_NE(launch.find(std::string(1, char(12 + 38 + 33)) + char(2 + 33)), std::string::npos);
    EXPECT_EQ(core->FlightOf(anna), 1);
    // While she flies nobody is debriefed.
    core->Tick(61);
    EXPECT_TRUE(Take(bert).empty());
    // Her flight ends (she leaves the service); the staff officer gets the debrief.
    core->Close(anna);
    core->Tick(62);
    CHostMessage debrief = Reading(One(bert, 16, 7));
    EXPECT_EQ(Byte(debrief), 1);
    EXPECT_EQ(Byte(debrief), 2 | 8);
    core->Tick(63);
    EXPECT_TRUE(Take(bert).empty());
}

TEST(HostScenarioFile, BadFilesAreRefusedWithTheirLine) {
    testsupport::TempDir dir;
    const std::string good = "name = X\npairing = 0\noffensive = 1\ndefensive = 2\n"
                             "group = offensive | A | 3 | 5 | fighter | 2 | 0\n";
    struct Case {
        std::string text, error;
    } cases[] = {
        {good, ""},
        {good + "pairing = 8\n", "line 6: pairing is 0 to 7"},
        {good + "group = offensive | A | 3 | 99 | fighter | 2 | 0\n", "line 6: group ="},
        {good + "target = middle | Dover\n", "line 6: target = side | name"},
        {good + "colour = red\n", "line 6: unknown key colour"},
        {good + "mission = ../../etc/passwd\n", "line 6: a mission is named by letters, digits and _"},
        {good + "just words\n", "line 6: expected key = value"},
        {"name = X\noffensive = 1\ndefensive = 1\ngroup = offensive | A | 3 | 5 | fighter | 2 | 0\n", "two countries"},
        {"name = X\n", "a scenario has a name and groups"},
    };
    for (const Case& c : cases) {
        const std::string path = (dir.path() / "s.txt").string();
        std::ofstream(path, std::ios::trunc) << c.text;
        host::ScenarioDef def;
        std::string error;
        EXPECT_EQ(host::LoadScenario(path, &def, &error), c.error.empty()) << c.text;
        if (!c.error.empty()) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    host::ScenarioDef def;
    std::string error;
    EXPECT_TRUE(host::LoadScenario(std::string(SKYREN_HOST_DATA_DIR) + "/scenarios/channel_raid.txt", &def, &error))
        << error;
    EXPECT_EQ(def.groups.size(), 4u);
    EXPECT_EQ(def.mission, "channel_raid");
}

TEST_F(ScenarioHost, ALatePilotTakesOffAtOnceAndWithNobodyUpTheDebriefWaitsForLateComers) {
    Move(bert, 2012);
    Take(bert);
    Send(bert, 16, 5);  // a staff officer
    Take(bert);
    core->Tick(60);
    core->Tick(100);
    EXPECT_TRUE(Take(bert).empty());
    // Anna is ready after the start: she takes off at once, from Tangmere, in 602's Spitfire.
    Move(anna, 1001);
    Take(anna);
    Move(anna, 1003);
    Take(anna);
    Send(anna, 16, 4, [](CHostMessage& m) { m.PutByte(1); });
    Send(anna, 16, 5);
    const std::string out = core->TakeOutput(anna);
    EXPECT_NE(out.find(HostOut(0, 3).Num2(46).Body()), std::string::npos);
    EXPECT_EQ(core->FlightOf(anna), 1);
    core->Close(anna);
    core->Tick(101);
    EXPECT_EQ(One(bert, 16, 7).cls, 16);
}

TEST_F(ScenarioHost, WithNobodyUpTheDebriefComesAfterTheLateComersTime) {
    Move(bert, 2012);
    Take(bert);
    Send(bert, 16, 5);
    Take(bert);
    core->Tick(60);
    core->Tick(359);
    EXPECT_TRUE(Take(bert).empty());
    core->Tick(360);
    EXPECT_EQ(One(bert, 16, 7).cls, 16);
}

namespace {

// Two pilots of 602 Squadron (anna and cora, both of the defence) and the scenario's mission
// in the host's missions folder.
struct ScenarioBriefingHost : ScenarioHost {
    testsupport::TempDir missions;
    int cora = 0;
    const std::vector<std::string> lines{"536870917", "", "TITLE:", "\"Channel Raid\"", std::string(250, 'w'), "Done"};
    void SetUp() override {
        std::filesystem::create_directories(missions.path() / "scenarios");
        std::ofstream file(missions.path() / "scenarios" / "channel_raid.msn", std::ios::binary);
        for (const std::string& l : lines) file << l << "\r\n";
        file.close();
        settings.missionDir = missions.path().string();
        settings.players.push_back(HostPlayer{"cora", "ok:pw", "COR", "Cora", 1});
        settings.players.push_back(HostPlayer{"dora", "ok:pw", "DOR", "Dora", 1});
        ScenarioHost::SetUp();
        cora = Online("cora", "pw");
        for (const int sid : {anna, cora}) {
            Send(sid, 3, 4, [](CHostMessage& m) { m.PutNumber(1, 1); });
            Move(sid, 1003);
            Send(sid, 16, 4, [](CHostMessage& m) { m.PutByte(1); });
            Take(sid);
        }
    }
    // The mission lines among what the host sent, and whether its end came.
    std::vector<std::string> Mission(int sid, bool* ended, std::vector<Received>* rest = nullptr) {
        std::vector<std::string> got;
        *ended = false;
        for (const Received& r : Take(sid)) {
            CHostMessage m = Reading(r);
            if (r.cls != 4 || r.kind != 21) {
                if (rest) rest->push_back(r);
                continue;
            }
            int16_t last = 0;
            m.GetByte(last);
            if (last) *ended = true;
            else got.push_back(m.GetLongString());
        }
        return got;
    }
    std::string Members(int sid) {
        std::string members;
        for (const Received& r : Take(sid)) {
            if (r.cls != 4 || r.kind != 26) continue;
            CHostMessage m = Reading(r);
            const int group = Byte(m);
            members += std::to_string(group) + ":" + ReadShort(m) + " ";
        }
        return members;
    }
};

}  // namespace

TEST_F(ScenarioBriefingHost, AGroupsBriefingIsOpenToItsPilotsAndGivesThemTheScenariosMission) {
    Send(anna, 4, 1, [](CHostMessage& m) { m.PutShortString("602 Squadron"); });
    bool ended = false;
    EXPECT_EQ(Mission(anna, &ended), lines);  // the officer's orders too
    EXPECT_TRUE(ended);
    // Cora's wizard finds the briefing and asks to join: the officer is asked, not refused.
    Send(cora, 4, 0);
    CHostMessage list = Reading(One(cora, 4, 0));
    ASSERT_EQ(Byte(list), 1);
    const int number = list.GetNumber(1);
    Send(cora, 4, 6, [&](CHostMessage& m) { m.PutNumber(1, static_cast<uint32_t>(number)); });
    EXPECT_TRUE(Take(cora).empty());
    CHostMessage asked = Reading(One(anna, 4, 6));
    const int coraNumber = asked.GetNumber(1);
    EXPECT_EQ(ReadShort(asked), "COR");
    Send(anna, 4, 7, [&](CHostMessage& m) { m.PutNumber(1, static_cast<uint32_t>(coraNumber)); });
    EXPECT_EQ(Mission(cora, &ended), lines);
    EXPECT_TRUE(ended);
    Take(anna);
    // She takes her own place in the group; nobody else's.
    Send(cora, 4, 26, [](CHostMessage& m) { m.PutByte(2).PutShortString("COR"); });
    Send(cora, 4, 26, [](CHostMessage& m) { m.PutByte(2).PutShortString("ANN"); });
    EXPECT_EQ(Members(anna), "2:COR ");
}

TEST_F(ScenarioBriefingHost, APilotFindsHisOwnFieldsBriefingFirst) {
    // A briefing at Manston opened first, then Tangmere's.
    Move(cora, 1002);
    Send(cora, 4, 1, [](CHostMessage& m) { m.PutShortString("Manston"); });
    Send(anna, 4, 1, [](CHostMessage& m) { m.PutShortString("602 Squadron"); });
    Take(cora);
    Take(anna);
    const int dora = Online("dora", "pw");
    Send(dora, 3, 4, [](CHostMessage& m) { m.PutNumber(1, 1); });
    Move(dora, 1003);
    Send(dora, 16, 4, [](CHostMessage& m) { m.PutByte(1); });
    Take(dora);
    Send(dora, 4, 0);
    CHostMessage list = Reading(One(dora, 4, 0));
    ASSERT_EQ(Byte(list), 2);
    list.GetNumber(1);
    EXPECT_EQ(ReadShort(list), "ANN");
}
