// The crew roster: building it from a mission and a campaign, the player's post, call
// signs, crew places, losses and kills, station names.
#include "missions/crew_roster.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "missions/campaign.h"
#include "aircraft/aircraft_types.h"

namespace {

// A mission of a few groups in its current variation.
class FakeMission : public CrewRosterMission {
public:
    // One type and one plane count serve the whole group, in each variation.
    struct Group {
        int side;
        int nationality;
        int planes;
        int type;
        std::string code;
    };
    int player = 0;
    int variation = 1;
    std::vector<Group> groups;
    // The key is group, variation and plane, and a missing entry reads as an empty call sign.
    std::map<std::tuple<int, int, int>, std::string> signs;
    int setCalls = 0;

    int GetPlayerGroup() const override { return player; }
    int GetGroupCount() const override { return static_cast<int>(groups.size()); }
    int GetCurrentVariation() const override { return variation; }
    // The at() call throws on a bad index, so a roster that passes an unchecked group number on to
    // the mission fails the test.
    int GetGroupSide(int g) const override { return groups.at(g).side; }
    int GetGroupNationality(int g) const override { return groups.at(g).nationality; }
    int GetPlaneCount(int g, int v) const override {
        // The roster has to ask for the current variation; any other one is reported as a failure.
        EXPECT_EQ(v, variation);
        return groups.at(g).planes;
    }
    int GetPlaneType(int g, int) const override { return groups.at(g).type; }
    std::string GetGroupCode(int g) const override { return groups.at(g).code; }
    std::string GetCallSign(int g, int v, int p) const override {
        auto it = signs.find({g, v, p});
        return it == signs.end() ? std::string() : it->second;
    }
    void SetCallSign(int g, int v, int p, const std::string& s) override {
        signs[{g, v, p}] = s;
        // The count shows that given call signs are not written back, which the stored texts alone
        // would not prove.
        ++setCalls;
    }
};

// Types: 1 a fighter (pilot), 2 a two-seater with an observer first, 3 a transport with a
// passenger first, 4 no station list, 5 an empty one.
bool Stations(int type, std::vector<uint8_t>* out) {
    // Type 4 falls to the default and returns false, while type 5 succeeds with an empty list. The
    // roster has to cope with both.
    switch (type) {
        case 1: *out = {1}; return true;
        case 2: *out = {2, 1}; return true;
        case 3: *out = {11, 1}; return true;
        case 5: out->clear(); return true;
        case 6: *out = {1, 4, 10}; return true;
        default: return false;
    }
}

std::map<int, std::string> g_labels;
std::string Label(int slot) {
    auto it = g_labels.find(slot);
    return it == g_labels.end() ? std::string() : it->second;
}

class CrewRosterTest : public ::testing::Test {
protected:
    // Both sources are set for the whole program, so each test starts with the fakes in place and
    // without labels.
    void SetUp() override {
        SetCrewStationListSource(Stations);
        SetAircraftLabelSource(Label);
        g_labels.clear();
    }
    void TearDown() override {
        SetCrewStationListSource(nullptr);
        SetAircraftLabelSource(nullptr);
        // The roster and the campaign die with the test, and a pointer left set would dangle into
        // the next one.
        g_pCrewRoster = nullptr;
        g_pCampaign = nullptr;
    }
    // n aviators in a block, in id order.
    std::vector<int32_t> Aviators(int block, int n) {
        std::vector<int32_t> ids;
        // AddAviator gives the first free id in the block, so the ids are block * 1000 + i as long
        // as the block was empty.
        for (int i = 0; i < n; ++i) ids.push_back(campaign.AddAviator(block * 1000 + i));
        return ids;
    }
    std::tuple<int, int, int> Post(int32_t id) const {
        // The post is read from the campaign and not from the roster, so it shows what the build
        // wrote back.
        return {campaign.GetAviatorGroup(id), campaign.GetAviatorPlane(id),
                campaign.GetAviatorStation(id)};
    }

    FakeMission mission;
    CCampaign campaign;
};

TEST_F(CrewRosterTest, PlayerOnHisPlaceChangesNoPost) {
    // The fields are side, nationality, planes, type and code. Nationality 0 makes block 0 the
    // source of this group's aviators.
    mission.groups = {{1, 0, 3, 1, "RED"}, {2, 3, 2, 1, "JG"}};
    auto ids = Aviators(0, 3);
    // The status marks the player's aviator; the build finds him by it and not by his id.
    campaign.SetAviatorStatus(ids[0], kAviatorInPlayerFlight);
    campaign.SetAviatorPost(ids[0], 0, 0, 0, "");
    campaign.SetAviatorPost(ids[1], 0, 1, 0, "");
    campaign.SetAviatorPost(ids[2], 0, 2, 0, "");
    auto roster = CCrewRoster::BuildFromCampaign(mission, campaign);
    EXPECT_EQ(roster->GetPlayerAviator(), ids[0]);
    EXPECT_EQ(Post(ids[0]), std::make_tuple(0, 0, 0));
    EXPECT_EQ(Post(ids[1]), std::make_tuple(0, 1, 0));
    EXPECT_EQ(roster->GetCrewMember(0, 2, 0), ids[2]);
    // The build writes the plane's call sign into the assignment: code "RED" and plane index 1,
    // counted from 1, give "RED2".
    EXPECT_EQ(campaign.GetAviatorAssignment(ids[1]), "RED2");
}

TEST_F(CrewRosterTest, PlayerPostIsExchangedWithThePlayersPlace) {
    // Player group 1 (block 0); the player's aviator flies plane 2 of group 1.
    mission.player = 1;
    mission.groups = {{1, 0, 3, 1, "AA"}, {1, 0, 4, 1, "BB"}, {2, 3, 1, 1, "CC"}};
    auto ids = Aviators(0, 5);
    // The player's place is plane 0, station 0 of the mission's player group. His aviator holds
    // plane 2 of that group, so planes 0 and 2 change places.
    campaign.SetAviatorStatus(ids[3], kAviatorInPlayerFlight);
    campaign.SetAviatorPost(ids[3], 1, 2, 0, "");
    campaign.SetAviatorPost(ids[0], 1, 0, 0, "");  // on the player's place
    campaign.SetAviatorPost(ids[1], 0, 0, 0, "");  // plane 0 of another group
    campaign.SetAviatorPost(ids[2], 0, 2, 0, "");  // plane 2 of another group
    campaign.SetAviatorPost(ids[4], 1, 1, 0, "");
    auto roster = CCrewRoster::BuildFromCampaign(mission, campaign);
    EXPECT_EQ(Post(ids[3]), std::make_tuple(1, 0, 0));
    EXPECT_EQ(Post(ids[0]), std::make_tuple(1, 2, 0));
    // The exchange covers the aviators in group 0 too: plane 0 becomes 2 and plane 2 becomes 0,
    // each keeping his group. Plane 1 is neither number, so ids[4] stays.
    EXPECT_EQ(Post(ids[1]), std::make_tuple(0, 2, 0));  // whatever its group
    EXPECT_EQ(Post(ids[2]), std::make_tuple(0, 0, 0));
    EXPECT_EQ(Post(ids[4]), std::make_tuple(1, 1, 0));
    EXPECT_EQ(roster->GetCrewMember(1, 0, 0), ids[3]);
    EXPECT_EQ(roster->GetCrewMember(1, 2, 0), ids[0]);
    EXPECT_EQ(roster->GetCrewMember(0, 0, 0), ids[2]);
    EXPECT_EQ(campaign.GetAviatorAssignment(ids[3]), " BB1");
}

TEST_F(CrewRosterTest, PlayerFromAnotherGroupMovesGroupsToo) {
    mission.player = 0;
    mission.groups = {{1, 0, 2, 1, "AA"}, {1, 0, 2, 1, "BB"}};
    auto ids = Aviators(0, 3);
    campaign.SetAviatorStatus(ids[2], kAviatorInPlayerFlight);
    campaign.SetAviatorPost(ids[2], 1, 1, 0, "");
    campaign.SetAviatorPost(ids[0], 0, 0, 0, "");
    campaign.SetAviatorPost(ids[1], 0, 1, 0, "");
    // The returned roster is dropped at once; the posts checked below live in the campaign.
    CCrewRoster::BuildFromCampaign(mission, campaign);
    EXPECT_EQ(Post(ids[2]), std::make_tuple(0, 0, 0));
    // Groups and planes are exchanged separately. The player goes from (1, 1) to (0, 0), so 0 and
    // 1 swap in both numbers: (0, 0) becomes (1, 1) and (0, 1) becomes (1, 0).
    EXPECT_EQ(Post(ids[0]), std::make_tuple(1, 1, 0));
    EXPECT_EQ(Post(ids[1]), std::make_tuple(1, 0, 0));
}

TEST_F(CrewRosterTest, PlayerWithoutAPostTakesThePlaceAlone) {
    mission.groups = {{1, 0, 2, 1, "AA"}};
    auto ids = Aviators(0, 4);
    campaign.SetAviatorStatus(ids[3], kAviatorInPlayerFlight);  // no post
    campaign.SetAviatorPost(ids[0], 0, 0, 0, "");
    campaign.SetAviatorPost(ids[1], 0, 1, 0, "");
    // ids[2] has no post either and stays without one.
    auto roster = CCrewRoster::BuildFromCampaign(mission, campaign);
    EXPECT_EQ(roster->GetCrewMember(0, 0, 0), ids[3]);
    EXPECT_EQ(roster->GetCrewMember(0, 1, 0), ids[1]);
    // The player had no post to give in exchange, so the aviator on his place ends without one
    // instead of moving.
    EXPECT_EQ(Post(ids[0]), std::make_tuple(-1, -1, -1));
    EXPECT_EQ(Post(ids[2]), std::make_tuple(-1, -1, -1));
}

TEST_F(CrewRosterTest, EmptyCallSignsAreMadeFromTheGroupCodeAndStored) {
    mission.groups = {{1, 0, 3, 1, "AB"}, {1, 0, 1, 1, "WXYZ"}};
    mission.signs[{0, 1, 1}] = "Ace";
    auto roster = CCrewRoster::BuildFromCampaign(mission, campaign);
    // The code is padded on the left to three characters and the plane number from 1 follows: "AB"
    // gives " AB1". A longer code such as "WXYZ" is not cut.
    EXPECT_EQ(roster->GetPlaneCallSign(0, 0), " AB1");
    EXPECT_EQ(roster->GetPlaneCallSign(0, 1), "Ace");
    EXPECT_EQ(roster->GetPlaneCallSign(0, 2), " AB3");
    EXPECT_EQ(roster->GetPlaneCallSign(1, 0), "WXYZ1");
    EXPECT_EQ((mission.signs[{0, 1, 0}]), " AB1");
    EXPECT_EQ((mission.signs[{0, 1, 2}]), " AB3");
    // Three signs were made, two in group 0 and one in group 1; "Ace" was already there and is not
    // written again.
    EXPECT_EQ(mission.setCalls, 3);
}

TEST_F(CrewRosterTest, CrewPlacesFollowTheTypesStationList) {
    mission.groups = {{1, 0, 1, 1, "A"}, {1, 0, 1, 2, "B"}, {1, 0, 1, 3, "C"},
                      {1, 0, 1, 4, "D"}, {1, 0, 1, 5, "E"}, {1, 0, 1, 6, "F"},
                      {1, 0, 1, -1, "G"}};
    auto roster = CCrewRoster::BuildFromCampaign(mission, campaign);
    // A group has one crew place if its station list begins with the pilot, and otherwise none.
    // {1, 4, 10} gives 1 and not 3, while {2, 1} gives 0 although a pilot is in it.
    const int expected[] = {1, 0, 0, 0, 0, 1, 0};
    for (int g = 0; g < 7; ++g) EXPECT_EQ(roster->GetCrewCount(g), expected[g]) << g;
    auto ids = Aviators(0, 1);
    roster->SetCrewMember(0, 0, 0, ids[0]);
    EXPECT_EQ(roster->GetCrewMember(0, 0, 0), ids[0]);
    // Writing to a place that does not exist is ignored, and reading it gives -1, the same as an
    // empty place.
    roster->SetCrewMember(5, 0, 1, ids[0]);  // a second place does not exist
    EXPECT_EQ(roster->GetCrewMember(5, 0, 1), -1);
    EXPECT_EQ(roster->GetCrewMember(1, 0, 0), -1);
}

TEST_F(CrewRosterTest, AviatorsWithoutAPlaceLoseTheirPosts) {
    // Two groups of the player's side share block 0; the enemy's block 3 is left alone.
    mission.groups = {{1, 0, 2, 1, "AA"}, {2, 3, 1, 1, "XX"}, {1, 0, 1, 1, "BB"}};
    auto ids = Aviators(0, 4);
    auto enemy = Aviators(3, 1);
    // The post fits plane 1 of group 0, so it stays, and the old text is replaced by that plane's
    // call sign.
    campaign.SetAviatorPost(ids[0], 0, 1, 0, "stale");
    campaign.SetAviatorPost(ids[1], 2, 0, 0, "");
    campaign.SetAviatorPost(ids[2], 0, 5, 0, "old sign");  // plane 5 does not exist
    campaign.SetAviatorPost(ids[3], 7, 0, 0, "");          // group 7 does not exist
    // This post fits no group either, but block 3 is not of the player's side, so neither the post
    // nor the text is touched.
    campaign.SetAviatorPost(enemy[0], 4, 4, 4, "keep");
    auto roster = CCrewRoster::BuildFromCampaign(mission, campaign);
    // No aviator has the player status, so there is no exchange and posts are only checked against
    // the groups.
    EXPECT_EQ(roster->GetPlayerAviator(), -1);
    EXPECT_EQ(campaign.GetAviatorAssignment(ids[0]), " AA2");
    EXPECT_EQ(campaign.GetAviatorAssignment(ids[1]), " BB1");
    EXPECT_EQ(Post(ids[2]), std::make_tuple(-1, -1, -1));
    EXPECT_EQ(campaign.GetAviatorAssignment(ids[2]), "");
    EXPECT_EQ(Post(ids[3]), std::make_tuple(-1, -1, -1));
    EXPECT_EQ(Post(enemy[0]), std::make_tuple(4, 4, 4));
    EXPECT_EQ(campaign.GetAviatorAssignment(enemy[0]), "keep");
    EXPECT_EQ(roster->GetCrewMember(0, 0, 0), -1);
}

TEST_F(CrewRosterTest, AnAviatorKeepsHisIdFromOneMissionToTheNext) {
    // The aviators of a campaign are keyed by nationality, not by the mission's group
    // index: the British pilots are block 1 whether their squadron is group 0 or group 2.
    auto ids = Aviators(1, 2);
    campaign.SetAviatorStatus(ids[0], kAviatorInPlayerFlight);
    campaign.SetAviatorPost(ids[0], 0, 0, 0, "");
    campaign.SetAviatorPost(ids[1], 0, 1, 0, "");
    mission.groups = {{1, 1, 2, 1, "RAF"}, {2, 3, 2, 1, "JG"}};
    auto first = CCrewRoster::BuildFromCampaign(mission, campaign);
    EXPECT_EQ(first->GetCrewMember(0, 1, 0), ids[1]);

    FakeMission next;
    next.player = 2;
    next.groups = {{2, 3, 2, 1, "JG"}, {2, 3, 2, 1, "KG"}, {1, 1, 2, 1, "RAF"}};
    // The player's place is now group 2, plane 0, and his old post is (0, 0). Groups 0 and 2 are
    // exchanged, which takes the wingman from (0, 1) to (2, 1); without that his post would lie in
    // a group of another nationality and be cleared.
    auto second = CCrewRoster::BuildFromCampaign(next, campaign);
    EXPECT_EQ(second->GetPlayerAviator(), ids[0]);
    EXPECT_EQ(second->GetCrewMember(2, 0, 0), ids[0]);
    // His wingman moved with him from group 0 to the player's group 2.
    EXPECT_EQ(Post(ids[1]), std::make_tuple(2, 1, 0));
    EXPECT_EQ(second->GetCrewMember(2, 1, 0), ids[1]);
    EXPECT_EQ(campaign.GetAviatorAssignment(ids[1]), "RAF2");
}

TEST_F(CrewRosterTest, QueriesOutOfRangeGiveTheirDefaults) {
    // Twelve planes are asked for and ten kept, so plane index 10 is the first one out of range
    // below.
    mission.groups = {{1, 0, 12, 1, "A"}};
    auto roster = CCrewRoster::BuildFromCampaign(mission, campaign);
    EXPECT_EQ(roster->GetGroupCount(), 1);
    EXPECT_EQ(roster->GetPlaneCount(0), 10);  // at most 10 planes
    // A group out of range gives type 9 and not -1, so the result does not tell a caller that the
    // group is missing.
    EXPECT_EQ(roster->GetPlaneType(1), 9);
    EXPECT_EQ(roster->GetPlaneType(-1), 9);
    EXPECT_EQ(roster->GetCrewCount(1), 0);
    EXPECT_EQ(roster->GetPlaneCount(1), 0);
    EXPECT_EQ(roster->GetGroupFlag(1), 0);
    EXPECT_EQ(roster->GetCrewMember(0, 10, 0), -1);
    EXPECT_EQ(roster->GetPlaneKills(0, 10), 0);
    EXPECT_EQ(roster->GetPlaneOutcome(0, -1), -1);
    // These three setters name a group or plane that does not exist and must change nothing; the
    // next call, with a valid group, takes effect.
    roster->SetGroupFlag(5);
    roster->AddPlaneKill(0, 10);
    roster->SetPlaneOutcome(3, 0, 2);
    roster->SetGroupFlag(0);
    EXPECT_EQ(roster->GetGroupFlag(0), 1);
}

TEST_F(CrewRosterTest, LossesAndKillsAreRecordedByCallSign) {
    mission.groups = {{1, 0, 2, 1, "RED"}, {2, 3, 2, 1, "JG"}, {1, 0, 1, 1, "BLU"}};
    auto roster = CCrewRoster::BuildFromCampaign(mission, campaign);
    g_pCrewRoster = roster.get();
    // Losses arrive as aircraft slots. The slot's label is looked up and matched with the call
    // signs, so the leading space of " JG1" has to be there.
    g_labels = {{0, "RED1"}, {1, "RED2"}, {5, " JG1"}, {6, " JG2"}, {9, "BLU1"}, {12, "nobody"}};

    // The arguments are victim, killer and outcome. Slot 5 leads to group 1, plane 0, which gets
    // the outcome; slot 0 leads to group 0, plane 0, which gets the kill.
    RecordAircraftLoss(5, 0, 2);  // RED1 shoots down JG1
    EXPECT_EQ(roster->GetPlaneOutcome(1, 0), 2);
    EXPECT_EQ(roster->GetPlaneKills(0, 0), 1);

    // Groups 0 and 2 are both of side 1, so the loss is recorded but no kill is counted.
    RecordAircraftLoss(1, 9, 2);  // BLU1 shoots down its own side's RED2: no kill
    EXPECT_EQ(roster->GetPlaneOutcome(0, 1), 2);
    EXPECT_EQ(roster->GetPlaneKills(2, 0), 0);

    // The label "nobody" fits no plane. The victim's outcome is still recorded, as the two lookups
    // do not depend on each other.
    RecordAircraftLoss(6, 12, 8);  // an unknown killer
    EXPECT_EQ(roster->GetPlaneOutcome(1, 1), 8);

    RecordAircraftLoss(12, 6, 2);  // an unknown victim: the kill still counts
    EXPECT_EQ(roster->GetPlaneKills(1, 1), 1);

    // A killer of -1 stands for none, and the loss is recorded all the same.
    RecordAircraftLoss(9, -1, 6);
    EXPECT_EQ(roster->GetPlaneOutcome(2, 0), 6);

    // Closing fills in planes without an outcome: plane 0 gets 13, while plane 1 keeps the 2 from
    // its loss.
    CloseGroupOutcomes(0, 13);
    EXPECT_EQ(roster->GetPlaneOutcome(0, 0), 13);
    EXPECT_EQ(roster->GetPlaneOutcome(0, 1), 2);
    MarkRosterGroup(1);
    EXPECT_EQ(roster->GetGroupFlag(1), 1);

    g_pCrewRoster = nullptr;  // without a roster these do nothing
    RecordAircraftLoss(0, 5, 2);
    CloseGroupOutcomes(1, 13);
    MarkRosterGroup(0);
    // With a roster set, the loss above would have given this plane a kill, so 0 shows that the
    // call did nothing.
    EXPECT_EQ(roster->GetPlaneKills(1, 0), 0);
}

TEST_F(CrewRosterTest, ALaterGroupsMatchReplacesAnEarlierOne) {
    mission.groups = {{1, 0, 2, 1, "AA"}, {1, 0, 2, 1, "BB"}};
    mission.signs[{0, 1, 1}] = "Same";
    mission.signs[{1, 1, 0}] = "Same";
    mission.signs[{1, 1, 1}] = "Same";
    auto roster = CCrewRoster::BuildFromCampaign(mission, campaign);
    int g, p;
    // The label fits (0, 1), (1, 0) and (1, 1). Within a group the first plane counts, but a later
    // group replaces an earlier one, so the answer is (1, 0).
    roster->FindPlaneByLabel("Same", &g, &p);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(p, 0);
    roster->FindPlaneByLabel("same", &g, &p);  // case counts
    // A miss writes -1 over the earlier group, so the caller can test the group without setting it
    // first.
    EXPECT_EQ(g, -1);
}

TEST_F(CrewRosterTest, CampaignTally) {
    // Without a campaign the tally is -1; with one it is the first tally of the running state.
    EXPECT_EQ(GetCampaignTally(), -1);
    campaign.SetStateTally1(0, 12);
    g_pCampaign = &campaign;
    EXPECT_EQ(GetCampaignTally(), 12);
}

TEST(CrewStations, TheCatalogueGivesTheStationLists) {
    std::string error;
    // This test does not use the fixture, so no fake station source is set and the lists come from
    // the catalogue loaded here.
    ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    FakeMission mission;
    // A fighter (pilot first), a jeep (driver first), a type without stations, a random type.
    mission.groups = {{1, 0, 1, 2, "A"}, {1, 0, 1, 9, "B"}, {1, 0, 1, 13, "C"}, {1, 0, 1, -2, "D"}};
    CCampaign campaign;
    auto roster = CCrewRoster::BuildFromCampaign(mission, campaign);
    EXPECT_EQ(roster->GetCrewCount(0), 1);
    EXPECT_EQ(roster->GetCrewCount(1), 1);
    EXPECT_EQ(roster->GetCrewCount(2), 0);
    EXPECT_EQ(roster->GetCrewCount(3), 0);
}

TEST(CrewStations, Names) {
    // The index is one lower than the code in a station list: the pilot is 1 in a list and 0 here,
    // the passenger 11 and 10. "Upper" stands at 4, 11 and 17, so a name cannot be turned back
    // into its station.
    const char* expected[] = {"Pilot", "Obs",  "Nav",   "Tail",  "Upper", "Chin",  "Ball",
                              "LWst",  "RWst", "CoPlt", "Pass",  "Upper", "Nose",  "Lower",
                              "Lower", "Drivr", "Gunnr", "Upper", "Hull", "Bmbdr"};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(GetCrewStationName(i), expected[i]) << i;
    EXPECT_EQ(GetCrewStationName(-1), "");
    EXPECT_EQ(GetCrewStationName(20), "");
}

}  // namespace
