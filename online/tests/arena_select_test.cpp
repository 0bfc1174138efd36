// The theater and arena lists of the selection dialog: the "::" split, the line-count
// clamp, the pages' rows, the players online and the choice of an arena.
#include <gtest/gtest.h>

#include "online/arena_select.h"
#include "online/tests/online_fixture.h"

using namespace onlinetest;

namespace {

// Checks the list logic behind the selection dialog: the name split first, then a CArenaSelect fed
// hand-built host messages. A theater list goes in before the arena records, because the arena
// numbers it carries decide which records a theater's page shows. The fixture's hooks collect what
// is sent, report one picture as absent and count the wait dialogs, so a test can compare rows,
// replies and side effects. The arena number and host state live in g_System, outside the object,
// and the last choice also outlasts it.
TEST(ArenaSelectSplit, NameAndDescription) {
    const struct {
        std::string text, name, description;
    } cases[] = {
        {"Europe::The Channel", "Europe", "The Channel"},
        {"Europe  ::Coast::Sea", "Europe", "Coast::Sea"},
        {"AVeryLongTheaterName1::d", "AVeryLongTheater", "d"},
        {"No separator at all here", "No separator at ", "No separator at all here"},
        {"::Leading", "::Leading", "::Leading"},
        {"", "", ""},
    };
    // The name is cut to 16 characters and loses blanks before the first "::", while later
    // separators stay in the description. Without a separator, or with one at position 0, the
    // whole text becomes the description and its first 16 characters the name, trailing blank
    // included.
    for (const auto& c : cases) {
        std::string name, description;
        SplitNameAndDescription(c.text, name, description);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(description, c.description) << c.text;
    }
}

struct SelectFixture : OnlineFixture {
    std::vector<std::string> sent;
    int waits = 0;
    // Declared last, so it is destroyed before the vector and the counter its hooks write to.
    std::unique_ptr<CArenaSelect> select;
    void SetUp() override {
        OnlineFixture::SetUp();
        ArenaSelectHooks h;
        h.send = [this](CHostMessage& m) {
            // Finish returns the text and GetPosition its length; passing both avoids depending on
            // a terminator.
            const char* text = m.Finish();
            sent.push_back(SentBody(std::string(text, static_cast<size_t>(m.GetPosition()))));
        };
        h.pictureExists = [](const std::string& name) { return name != "gone.dib"; };
        h.openWait = [this] { ++waits; };
        select = std::make_unique<CArenaSelect>(std::move(h));
    }
    static Body Theaters() {
        Body b(2, 33);
        b.Num2(2);
        b.Str("eur.dib");
        // Sixteen arena numbers follow each picture, 0 filling the rest: Europe holds arenas 1 and
        // 2, Pacific below only arena 7.
        for (int i = 0; i < 16; ++i) b.Num3(i < 2 ? i + 1 : 0);
        b.Str("Europe::The Channel");
        b.Str("gone.dib");
        for (int i = 0; i < 16; ++i) b.Num3(i == 0 ? 7 : 0);
        b.Str("Pacific::Solomons");
        return b;
    }
};

TEST_F(SelectFixture, ListsRecordsAndPages) {
    ASSERT_TRUE(select->OnHostMessage(Theaters().Message()));
    ASSERT_EQ(select->Theaters().size(), 2u);
    EXPECT_EQ(select->Theaters()[0].arenas[1], 2);
    EXPECT_EQ(select->Theaters()[1].picture, CArenaSelect::kMissingPicture);
    EXPECT_EQ(select->TheaterRows()[0], "eur.dib\t The Channel");

    Body records(2, 24);
    records.Num2(3);
    // Arena 1: line count 0 is stored as 1.
    records.Num2(1).Str("a.dib").Num2(5).Num2(8).Byte(0).Str("Channel::Dogfights");
    // Arena 2: line count 12 is stored as 10 and all 11 strings are read.
    records.Num2(2).Str("b.dib").Num2(4).Num2(4).Byte(12).Str("Bombers::Raids");
    // Columns past the tenth must still be consumed. If col10 and col11 were left unread, the
    // third record would start in the middle of this one.
    for (int j = 1; j < 12; ++j) records.Str("col" + std::to_string(j));
    // Arena 1 again: a newer record of the same arena.
    records.Num2(1).Str("a.dib").Num2(6).Num2(8).Byte(2).Str("Channel::Dogfights").Str("second");
    EXPECT_TRUE(select->OnHostMessage(records.Message()));
    // Outgoing classes are written with 22 added and every byte with 33, so (2, 26) becomes the
    // characters 57 and 59. Incoming bodies add 38 to the class instead.
    EXPECT_EQ(sent.back().substr(0, 2), std::string() + char(2 + 22 + 33) + char(26 + 33));
    ASSERT_EQ(select->Arenas().size(), 3u);
    EXPECT_EQ(select->Arenas()[0].lineCount, 1);
    EXPECT_EQ(select->Arenas()[1].lineCount, 10);
    EXPECT_EQ(select->Arenas()[1].columns[9], "col9");
    EXPECT_EQ(select->Arenas()[2].columns[1], "second");
    EXPECT_EQ(select->FindArena(1)->players, 6);
    // Both records of arena 1 count: 5 + 4 + 6 = 15. The text shows one more than this sum.
    EXPECT_EQ(select->PlayersOnline(), 15);
    EXPECT_EQ(select->PlayersOnlineText(), "There are currently 16 players online.");

    select->ShowArenas(0);
    // Held by reference, so the checks after later messages and page changes see the refilled
    // rows.
    const auto& lines = select->ArenaLines();
    // Arena 1: the newest record (2 lines) then the older (1 line); arena 2: 10 lines.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "a.dib\t Dogfights\t 6 of 8");
    EXPECT_EQ(lines[1], "\t second\t ");
    EXPECT_EQ(lines[3], "b.dib\t Raids\t 4 of 4") << "a fresh fill shows the counts of a full arena";
    // ListedArenas runs parallel to the rows: 0 to 2 belong to arena 1 and 3 to 12 to arena 2.
    EXPECT_EQ(select->ListedArenas()[12], 2);

    // An update adds arenas not listed yet; a full one says so.
    Body later(2, 24);
    later.Num2(1).Num2(7).Str("c.dib").Num2(9).Num2(9).Byte(1).Str("Late::Newcomer");
    select->OnHostMessage(later.Message());
    EXPECT_EQ(lines.size(), 13u) << "arena 7 is not of this theater";
    select->ShowArenas(1);
    EXPECT_EQ(lines, std::vector<std::string>{"c.dib\t Newcomer\t 9 of 9"});
    // Zero records drop all arenas, so the next record is an addition to an empty page and 12 of 9
    // reads "Full", not as counts.
    Body empty(2, 24);
    select->OnHostMessage(empty.Num2(0).Message());
    select->FillArenas();
    EXPECT_TRUE(select->ArenaLines().empty());
    EXPECT_EQ(select->PlayersOnline(), 0);

    Body full(2, 24);
    select->OnHostMessage(full.Num2(1).Num2(7).Str("c.dib").Num2(12).Num2(9).Byte(1).Str("Late::Newcomer").Message());
    EXPECT_EQ(select->ArenaLines(), std::vector<std::string>{"c.dib\t Newcomer\t Full"});
}

TEST_F(SelectFixture, TruncatedAndMutatedListsNoFault) {
    const std::string list = Theaters().Text();
    for (size_t n = 0; n <= list.size(); ++n) {
        CHostMessage m;
        m.FromText(list.substr(0, n));
        select->OnHostMessage(m);
        // Starting at 2 spares the class and kind, so the damaged text still reaches the list
        // reader.
        for (size_t i = 2; i < n; i += 7) {
            std::string mutated = list.substr(0, n);
            mutated[i] = static_cast<char>(mutated[i] ^ 0x5A);
            m.FromText(mutated);
            select->OnHostMessage(m);
        }
    }
    // An intact list replaces whatever the damaged ones left behind; appending would give more
    // than two theaters.
    select->OnHostMessage(Theaters().Message());
    EXPECT_EQ(select->Theaters().size(), 2u);
}

TEST_F(SelectFixture, GoingToAnArenaRemembersItAndPreselectsItsTheaterNextTime) {
    select->OnHostMessage(Theaters().Message());
    Body records(2, 24);
    select->OnHostMessage(records.Num2(1).Num2(7).Str("c.dib").Num2(1).Num2(9).Byte(1).Str("Late::Newcomer").Message());
    select->ShowArenas(1);
    sent.clear();
    select->GoToArena(7);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, 2), std::string() + char(3 + 22 + 33) + char(4 + 33));
    EXPECT_EQ(g_System.GetArenaNumber(), 7);
    EXPECT_EQ(waits, 1);

    // A new object without hooks knows arena 7 only from what the first one stored, and finds it
    // in the second theater.
    CArenaSelect next{ArenaSelectHooks{}};
    next.OnHostMessage(Theaters().Message());
    EXPECT_EQ(next.PreselectedTheater(), 1);
    Body again(2, 24);
    next.OnHostMessage(again.Num2(1).Num2(7).Str("c.dib").Num2(1).Num2(9).Byte(1).Str("Late::Newcomer").Message());
    next.ShowArenas(1);
    EXPECT_EQ(next.SelectedLine(), 0);

    // Not connected: nothing is sent.
    g_System.SetHostState(0);
    // Cleared from 7, so the last check proves that the unsent request did not store its number
    // either.
    g_System.SetArenaNumber(0);
    sent.clear();
    select->GoToArena(7);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(g_System.GetArenaNumber(), 0);
}

}  // namespace
