// The flight's airfield list: the entries as the tower makes them, and the stream's airfield
// records (kind '4') taking an airfield for another country or renaming it, through the
// default flight effects that the game flies with.
#include <gtest/gtest.h>

#include "net/airfield_list.h"
#include "stream_fixture.h"

namespace {

using namespace streamtest;

struct AirfieldListTest : StreamTest {
    FlightEffects plain;  // the default effects: the program's list
    void SetUp() override {
        StreamTest::SetUp();
        SetFlightEffects(&plain);
        SetFlightAirfields({MakeFlightAirfield(3, 100, 200, 10, 0x40, 1, "Tangmere"),
                            MakeFlightAirfield(11, 300, 400, 20, 0x41, 2, "Saint-Omer-Longuenesse")});
    }
    void TearDown() override {
        ClearFlightAirfields();
        StreamTest::TearDown();
    }
    // The text of one kind '4' record: the kind character, sub-kind, airfield number, country, a
    // zero field and the name, in the order the handler reads them.
    static std::string Record(int sub, int number, int country, const std::string& name) {
        return "4" + B(sub) + N(1, static_cast<uint32_t>(number)) + B(country) + B(0) + S(name);
    }
};

// The thirteen characters are counted after the two-character prefix: "Saint-Omer-Longuenesse"
// keeps "Saint-Omer-Lo", giving 15 in all. Countries 0 and 7 have no letter of their own and get
// "N:".
TEST_F(AirfieldListTest, EntriesCarryTheirOwnersLetterAndAtMostThirteenCharacters) {
    const auto& list = FlightAirfields();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "A:Tangmere");
    EXPECT_EQ(list[1].name, "B:Saint-Omer-Lo");
    EXPECT_EQ(list[1].flags, 0x41u);
    EXPECT_EQ(FlightAirfieldPrefix(3), "C:");
    EXPECT_EQ(FlightAirfieldPrefix(0), "N:");
    EXPECT_EQ(FlightAirfieldPrefix(7), "N:");
}

TEST_F(AirfieldListTest, AirfieldRecordsUpdateTheList) {
    // The cases run in order on one list, so the second starts from the airfield the first gave to
    // country 2. An empty name in a record keeps the current name and changes only the prefix, and
    // country 9 is stored although the prefix stays "B:".
    struct Case {
        const char* what;
        int sub, number, country;
        std::string name;
        int entry;  // -1: nothing changes
        std::string wantName;
        int wantCountry;
    };
    const Case cases[] = {
        {"taken by B", 1, 3, 2, "", 0, "B:Tangmere", 2},
        {"renamed and neutral", 1, 3, 0, "Chichester-Westhampnett", 0, "N:Chichester-We", 0},
        {"a country beyond C keeps the letter", 1, 11, 9, "", 1, "B:Saint-Omer-Lo", 9},
        {"another sub-kind is read and ignored", 2, 11, 3, "X", -1, "", 0},
        {"an airfield the list does not hold", 1, 99, 3, "X", -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This has to be a copy, since the record changes the list itself. The ignored cases
        // compare it whole; the others use it to show that x is untouched.
        const std::vector<FlightAirfield> before = FlightAirfields();
        Kinds(Record(c.sub, c.number, c.country, c.name));
        EXPECT_EQ(g_PktStream.droppedRecords, 0);
        if (c.entry < 0) {
            EXPECT_EQ(FlightAirfields(), before);
            continue;
        }
        const FlightAirfield& a = FlightAirfields()[static_cast<size_t>(c.entry)];
        EXPECT_EQ(a.name, c.wantName);
        EXPECT_EQ(a.country, c.wantCountry);
        EXPECT_EQ(a.updated, 1);
        EXPECT_EQ(a.x, before[static_cast<size_t>(c.entry)].x);
    }
}

// droppedRecords staying 0 shows that the record is still read as well formed when there is no
// list to apply it to. A direct update reports false.
TEST_F(AirfieldListTest, WithoutAListTheRecordsAreIgnored) {
    ClearFlightAirfields();
    EXPECT_FALSE(HaveFlightAirfields());
    Kinds(Record(1, 3, 2, "Dover"));
    EXPECT_EQ(g_PktStream.droppedRecords, 0);
    EXPECT_TRUE(FlightAirfields().empty());
    EXPECT_FALSE(UpdateFlightAirfield(3, 2, "Dover"));
}

}  // namespace
