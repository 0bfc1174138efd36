// The host's airfields, radar, reports, mission assignments and crews, scripted through two
// players in the Channel arena (the sample world's airfields).
#include <gtest/gtest.h>

#include "tools/host/tests/host_fixture.h"

using namespace hosttest;

namespace {

// Both players are online and have arena 1 chosen before each test starts, with their output
// emptied. They have not moved to a room yet, so a test that needs a player at a field has to move
// him there first.
struct FieldsFixture : HostFixture {
    int a = 0, b = 0;
    void SetUp() override {
        // The base SetUp must run first, since it creates the core that Online and Send work on.
        HostFixture::SetUp();
        a = Online("anna", "secret");
        b = Online("bert", "hunter2");
        for (const int sid : {a, b}) {
            Send(sid, CHostMsgId(3, 4), [](CHostMessage& m) { m.PutNumber(1, 1); });
            Take(sid);
        }
    }
    // The callable appends the message's fields after the id. Nothing is read back here: the
    // caller must Take the answer, or it will turn up in the output of a later step.
    template <typename Fill>
    void Send(int sid, CHostMsgId id, Fill fill) {
        CHostMessage m;
        m.Begin(0).PutMessageId(id);
        fill(m);
        core->Receive(sid, Client(m));
    }
    void Send(int sid, CHostMsgId id) {
        Send(sid, id, [](CHostMessage&) {});
    }
    // The player at Biggin Hill's ready room chooses an aircraft (type + 1), which the host
    // confirms.
    void ChoosePlane(int sid, int number) {
        // A ready room is country x 1000 + field, so 1001 is field 1 of country 1. The helper
        // therefore suits anna; bert's ready rooms start from 2000, such as 2011.
        Send(sid, CHostMsgId(3, 2), [](CHostMessage& m) { m.PutNumber(3, 1001); });
        Take(sid);
        // Numbers are one above the type: ChoosePlane(a, 12) picks type 11.
        Send(sid, CHostMsgId(0, 3), [&](CHostMessage& m) { m.PutNumber(1, static_cast<uint32_t>(number)); });
        const auto out = Take(sid);
        EXPECT_TRUE(out.size() == 1 && out[0].cls == 0 && out[0].kind == 3) << number;
    }
    // Each read moves the position on, so the callers must read the fields in the order the host
    // wrote them, including those they have no use for.
    static CHostMessage Reading(const Received& r) {
        CHostMessage m;
        m.FromText(r.body);
        m.SetPosition(2);
        return m;
    }
    // Gives the first match or null. The pointer leads into the vector passed in, so a message
    // that is to be read needs its output kept in a variable. A temporary such as Find(Take(b), 5,
    // 6) will do only for asking whether the message came.
    static const Received* Find(const std::vector<Received>& out, int cls, int kind) {
        for (const Received& r : out)
            if (r.cls == cls && r.kind == kind) return &r;
        return nullptr;
    }
    // The pointer leads to the host's own field of arena 1, so a test can set a status or fuel
    // through it and see the host act on it. Null means that the arena has no field of that
    // number.
    HostCore::Field* Field(int number) {
        for (HostCore::Field& f : core->FieldsOf(1))
            if (f.number == number) return &f;
        return nullptr;
    }
    // Asks for the contacts round a point in map units. The answer is a count followed by that
    // many packed 32-bit contacts, which are returned as they came.
    std::vector<uint32_t> Radar(int sid, int32_t cx, int32_t cy) {
        Send(sid, CHostMsgId(2, 27), [&](CHostMessage& m) { m.PutInt5(cx).PutInt5(cy); });
        const auto out = Take(sid);
        const Received* r = Find(out, 2, 27);
        // This has to be an EXPECT, because gtest's ASSERT macros can be used only in functions
        // that return void. The check for null below stops the reading instead.
        EXPECT_TRUE(r);
        std::vector<uint32_t> v;
        if (!r) return v;
        CHostMessage m = Reading(*r);
        const int n = m.GetNumber(1);
        for (int i = 0; i < n; ++i) v.push_back(uint32_t(m.GetNumber(4)));
        return v;
    }
};

}  // namespace

TEST_F(FieldsFixture, TheAirfieldListNamesTheArenasFieldsWithTheirStates) {
    ASSERT_TRUE(Field(1));
    // Field 2 gets values that differ from the defaults, so its row shows that the list is made
    // from the live state.
    Field(2)->status = 2;
    Field(2)->fuel = 42;
    Send(a, CHostMsgId(2, 0));
    const auto out = Take(a);
    ASSERT_EQ(out.size(), 1u);
    CHostMessage m = Reading(out[0]);
    ASSERT_EQ(m.GetNumber(1), 8);
    struct Row { int number, fuel, ammo, maint, value; std::string name; };
    std::vector<Row> rows;
    for (int i = 0; i < 8; ++i) {
        Row r;
        r.number = m.GetNumber(1);
        int16_t v = 0;
        // GetByte fills an int16_t while the row holds ints, hence the step through v.
        m.GetByte(v), r.fuel = v;
        m.GetByte(v), r.ammo = v;
        m.GetByte(v), r.maint = v;
        r.value = m.GetNumber(4);
        m.GetShortString(r.name);
        rows.push_back(r);
    }
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[0].name, "Biggin Hill");
    // The value is status x 16 + country. Biggin Hill with status 0 and country 1 gives 1, and
    // Manston with status 2 gives 2 x 16 + 1 = 33. The remainder by 16 leaves the country alone,
    // which is 2 for Saint-Omer.
    EXPECT_EQ(rows[0].value, 0 * 16 + 1);
    EXPECT_EQ(rows[1].fuel, 42);
    EXPECT_EQ(rows[1].value, 2 * 16 + 1);  // Manston damaged
    EXPECT_EQ(rows[4].name, "Saint-Omer");
    EXPECT_EQ(rows[4].value % 16, 2);
}

// The last digits of the room give the field: 1003 is field 3, set to closed, and 1004 is field 4,
// set to damaged. These two have errors of their own, (26,2) and (26,3), while the enemy's field
// 11 and number 99 share the general (23,2).
TEST_F(FieldsFixture, AReadyRoomMoveIsRefusedForAClosedADamagedOrAForeignField) {
    Field(3)->status = 1;
    Field(4)->status = 2;
    const struct {
        int room;
        int errClass, errKind;  // 0: moved
    } cases[] = {{1001, 0, 0}, {1003, 26, 2}, {1004, 26, 3}, {1011, 23, 2}, {1099, 23, 2}};
    for (const auto& c : cases) {
        Move(a, c.room);
        const auto out = Take(a);
        ASSERT_FALSE(out.empty()) << c.room;
        if (c.errClass == 0) {
            EXPECT_EQ(core->RoomOf(a), c.room);
        } else {
            EXPECT_EQ(out[0].body, ErrorBody(c.errClass, c.errKind, 3, 2)) << c.room;
            // The accepted room 1001 comes first in the table, so anna has a valid place to stay
            // in when the later moves are refused.
            EXPECT_NE(core->RoomOf(a), c.room);
        }
    }
}

TEST_F(FieldsFixture, RadarContactsComeFromThePlayersPositionsInsideTheGridOnly) {
    // Bert (the other side) at his field, Saint-Omer; anna asks round it.
    Move(b, 2011);
    Take(b);
    const HostCore::Field* field = Field(11);
    ASSERT_TRUE(field);
    const int32_t cx = field->x, cy = field->y;
    auto v = Radar(a, cx, cy);
    ASSERT_EQ(v.size(), 1u);
    // The grid has 16 x 16 sectors of 32768 map units, with the centre's sector at index 8. The
    // request is centred on the field itself, so column and row both come to 8. A contact holds
    // the column in its top byte, the row in the next and the side in the third.
    EXPECT_EQ(v[0] >> 24, uint32_t(field->x / 32768 - (cx / 32768 - 8)));
    EXPECT_EQ((v[0] >> 16) & 0xFF, uint32_t(field->y / 32768 - (cy / 32768 - 8)));
    EXPECT_EQ((v[0] >> 8) & 0xFF, 1u);  // an enemy
    EXPECT_EQ(v[0] & 0xFF, 0u);
    // In the air, at the grid's edges and beyond them (world units: map units x 16).
    const struct {
        int dx, dy;  // sectors from the centre
        size_t contacts;
    } cases[] = {{0, 0, 1}, {7, 7, 1}, {-8, -8, 1}, {8, 0, 0}, {0, -9, 0}, {40, 40, 0}, {-200, 3, 0}};
    for (const auto& c : cases) {
        core->SetPlayerPosition(b, (cx + c.dx * 32768) * 16, (cy + c.dy * 32768) * 16, true);
        v = Radar(a, cx, cy);
        EXPECT_EQ(v.size(), c.contacts) << c.dx << "," << c.dy;
        for (uint32_t contact : v) {
            // Each index has a whole byte to itself, so a -1 that slipped through would read as
            // 255. Checking for less than 16 catches that as well as an index that is too large.
            EXPECT_LT(contact >> 24, 16u);
            EXPECT_LT((contact >> 16) & 0xFF, 16u);
        }
    }
}

// The kind of the request, (15,0) to (15,2), is the kind of mission. Bert is online in the same
// arena from the start but has not gone to a field, and as long as that is so he does not count as
// an enemy to fly against.
TEST_F(FieldsFixture, MissionsAreAssignedByKindOrRefusedWithTheirError) {
    Move(a, 1001);
    Take(a);
    // No enemy about: defensive and offensive refused, tactical given.
    for (const int kind : {0, 1}) {
        Send(a, CHostMsgId(15, kind));
        const auto out = Take(a);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].body, ErrorBody(26, 30, 15, kind));
    }
    Send(a, CHostMsgId(15, 2));
    auto out = Take(a);
    ASSERT_TRUE(Find(out, 15, 2));
    CHostMessage m = Reading(*Find(out, 15, 2));
    EXPECT_EQ(m.GetNumber(1), 1);  // from Biggin Hill
    const int target = m.GetNumber(1);
    EXPECT_GE(target, 11);  // an enemy field
    // This value is not checked, but it must be read to bring the position to the kind byte behind
    // it.
    m.GetNumber(1);
    int16_t kind = 0;
    m.GetByte(kind);
    EXPECT_EQ(kind, 12);
    // With bert at Saint-Omer: a defensive mission with his distance.
    Move(b, 2011);
    Take(b);
    // The same request was refused above. Only bert's move to his field has changed in between.
    Send(a, CHostMsgId(15, 0));
    out = Take(a);
    ASSERT_TRUE(Find(out, 15, 0));
    m = Reading(*Find(out, 15, 0));
    EXPECT_EQ(m.GetNumber(1), 1);
    EXPECT_EQ(m.GetNumber(1), 1);  // no plane chosen: the first fighter, as type + 1
    int16_t distance = 0;
    m.GetByte(distance);
    EXPECT_GT(distance, 0);
    EXPECT_LE(distance, 84);
    Send(a, CHostMsgId(15, 3));
    // A kind beyond the three known ones gets no answer at all, not even an error.
    EXPECT_TRUE(Take(a).empty());
}

TEST_F(FieldsFixture, ACrewIsFormedMovedAndLeftThroughTheHost) {
    // Anna flies type 11 (stations besides the pilot: co-pilot, nose, upper, waists, tail).
    ChoosePlane(a, 12);
    // Inviting someone also brings the pilot the state of her own crew, (5,3). It holds her ID,
    // the aircraft number, a further number, a count, and then a station kind and a member's ID
    // for each station.
    Send(a, CHostMsgId(5, 6), [](CHostMessage& m) { m.PutShortString("BRT").PutByte(84); });
    auto out = Take(a);
    const Received* state = Find(out, 5, 3);
    ASSERT_TRUE(state);
    CHostMessage m = Reading(*state);
    std::string pilot;
    m.GetShortString(pilot);
    EXPECT_EQ(pilot, "ANN");
    EXPECT_EQ(m.GetNumber(1), 12);
    m.GetNumber(3);
    int16_t count = 0;
    m.GetByte(count);
    ASSERT_EQ(count, 6);
    std::vector<int16_t> kinds;
    for (int i = 0; i < count; ++i) {
        int16_t k = 0;
        std::string member;
        m.GetByte(k);
        m.GetShortString(member);
        kinds.push_back(k);
        EXPECT_TRUE(member.empty());
    }
    // The kinds follow the order given above: 2 co-pilot, 13 nose, 6 upper, 9 and 10 the two
    // waists, 5 tail. The two waists make it six stations.
    EXPECT_EQ(kinds, (std::vector<int16_t>{2, 13, 6, 9, 10, 5}));
    ASSERT_TRUE(Find(Take(b), 5, 6));
    // Bert accepts: unassigned; then he takes the tail, anna moves him to the nose, then
    // drags him out of the crew.
    Send(b, CHostMsgId(5, 9), [](CHostMessage& m) { m.PutShortString("ANN").PutByte(84); });
    out = Take(b);
    EXPECT_TRUE(Find(out, 5, 9));
    EXPECT_TRUE(Find(out, 5, 3));
    ASSERT_TRUE(core->CrewOfPilot("ANN"));
    // Bert's acceptance carried 84, which is none of the station kinds listed above, so he joins
    // the crew without a place.
    EXPECT_EQ(core->CrewOfPilot("ANN")->unassigned, std::vector<std::string>{"BRT"});
    Take(a);
    Send(b, CHostMsgId(5, 7), [](CHostMessage& m) { m.PutByte(5); });
    // Messages name a station by its kind, but the crew's list is indexed by place. The tail is
    // kind 5 and also happens to be at index 5; the nose is kind 13 at index 1.
    EXPECT_EQ(core->CrewOfPilot("ANN")->stations[5].second, "BRT");
    EXPECT_TRUE(core->CrewOfPilot("ANN")->unassigned.empty());
    EXPECT_TRUE(Find(Take(a), 5, 4));
    Take(b);
    // The pilot's move names the member, the station he leaves and the one he gets. A member who
    // moves himself with (5,7) sends only the new one.
    Send(a, CHostMsgId(5, 8), [](CHostMessage& m) { m.PutShortString("BRT").PutByte(5).PutByte(13); });
    EXPECT_EQ(core->CrewOfPilot("ANN")->stations[1].second, "BRT");
    EXPECT_TRUE(core->CrewOfPilot("ANN")->stations[5].second.empty());
    Take(a);
    Take(b);
    // Moving a member to an occupied station is refused.
    Send(b, CHostMsgId(5, 7), [](CHostMessage& m) { m.PutByte(13); });
    // The nose is occupied by bert himself since anna's move, and the request is refused all the
    // same.
    EXPECT_EQ(Take(b).at(0).body, ErrorBody(23, 4, 5, 7));
    Send(a, CHostMsgId(5, 5), [](CHostMessage& m) { m.PutShortString("BRT"); });
    out = Take(b);
    const Received* left = Find(out, 5, 5);
    ASSERT_TRUE(left);
    m = Reading(*left);
    std::string who;
    m.GetShortString(who);
    EXPECT_EQ(who, "BRT");
    // Only the member's place is cleared. The crew goes on, since its pilot still has her
    // aircraft.
    EXPECT_TRUE(core->CrewOfPilot("ANN")->stations[1].second.empty());
}

TEST_F(FieldsFixture, AJoinRequestGoesToThePilotWhoAcceptsOrDenies) {
    ChoosePlane(a, 30);  // type 29: bombardier, upper, lower
    // Anyone can ask for a crew's state by its pilot's ID. The crew is there as soon as the pilot
    // has chosen an aircraft, before anybody has joined.
    Send(b, CHostMsgId(5, 3), [](CHostMessage& m) { m.PutShortString("ANN"); });
    ASSERT_TRUE(Find(Take(b), 5, 3));
    Send(b, CHostMsgId(5, 0), [](CHostMessage& m) { m.PutShortString("ANN").PutByte(6); });
    auto out = Take(a);
    ASSERT_TRUE(Find(out, 5, 0));
    Send(a, CHostMsgId(5, 2), [](CHostMessage& m) { m.PutShortString("BRT"); });
    ASSERT_TRUE(Find(Take(b), 5, 2));
    // A denial settles the request, so bert has to ask again before anna can accept him. He may
    // ask for the same station.
    Send(b, CHostMsgId(5, 0), [](CHostMessage& m) { m.PutShortString("ANN").PutByte(6); });
    Take(a);
    Send(a, CHostMsgId(5, 1), [](CHostMessage& m) { m.PutShortString("BRT").PutByte(6); });
    out = Take(b);
    EXPECT_TRUE(Find(out, 5, 1));
    EXPECT_TRUE(Find(out, 5, 4));
    // Kind 6 is the upper station, second of this type's three, hence index 1.
    EXPECT_EQ(core->CrewOfPilot("ANN")->stations[1].second, "BRT");
    EXPECT_TRUE(Find(Take(a), 5, 4));
    // An acceptance nobody asked for is refused.
    Send(a, CHostMsgId(5, 1), [](CHostMessage& m) { m.PutShortString("BRT").PutByte(14); });
    // Bert's request was for station 6 and has been answered. An acceptance for station 14 matches
    // nothing he asked for.
    EXPECT_EQ(Take(a).at(0).body, ErrorBody(23, 4, 5, 1));
    // The pilot's going ends the crew for bert.
    core->Close(a);
    out = Take(b);
    EXPECT_TRUE(Find(out, 5, 5));
    // With the pilot gone the crew itself is removed, unlike the case of a member being put out.
    // Bert is told with the same (5,5).
    EXPECT_FALSE(core->CrewOfPilot("ANN"));
}

TEST_F(FieldsFixture, ACrewOfMoreThanEightStationsKeepsTheFirstEight) {
    ChoosePlane(a, 11);  // type 10: nine stations
    Send(a, CHostMsgId(5, 3), [](CHostMessage& m) { m.PutShortString("ANN"); });
    const auto out = Take(a);
    const Received* state = Find(out, 5, 3);
    ASSERT_TRUE(state);
    CHostMessage m = Reading(*state);
    std::string pilot;
    m.GetShortString(pilot);
    // The aircraft number and the value after it are read only to reach the count.
    m.GetNumber(1);
    m.GetNumber(3);
    int16_t count = 0;
    m.GetByte(count);
    EXPECT_EQ(count, 8);
}
