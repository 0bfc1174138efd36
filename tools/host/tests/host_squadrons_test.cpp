// The host's squadrons scripted through two players: starting one, the invitation and its
// answer, the record, the texts the CO changes, expelling, handing on the lead, withdrawing,
// the orders and briefings going up and coming down whole, what the host refuses; the
// records file read back as it was written; every squadron message cut short and changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "testsupport/temp_dir.h"
#include "tools/host/host_squadrons.h"
#include "tools/host/tests/host_fixture.h"

using namespace hosttest;

namespace {

// Plays the squadron messages, class 7, through two logged-in players and checks the replies, the
// refusals and the file the squadrons are kept in. Tests chain fields onto a started message, send
// it and then read what each player got; reading empties the queue, so leftovers are drained
// before a step whose replies are counted. Most player tests begin with Anna as CO and Bert as
// member, and some read the file back to see what was stored. The SquadronRecords tests turn to
// the file itself: saving, loading, and names or texts it cannot hold. The last test sends random
// damaged messages and only requires that the host survives them.
CHostMessage To(int kind) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(7, static_cast<int16_t>(kind)));
    return m;
}

struct SquadronFixture : HostFixture {
    testsupport::TempDir folder;
    int anna = 0, bert = 0;

    void SetUp() override {
        // The path goes into the settings before the base SetUp runs, so the host is set up with
        // this test's own file.
        settings.squadronFile = (folder.path() / "squadrons.txt").string();
        HostFixture::SetUp();
        anna = Online("anna", "secret");
        bert = Online("bert", "hunter2");
        Take(anna);
        Take(bert);
    }
    void Send(int sid, CHostMessage m) { core->Receive(sid, Client(m)); }
    // The messages of class 7 (and refusals) a player got.
    std::vector<Received> Got(int sid) {
        std::vector<Received> out;
        // Take empties the whole queue, so messages of other classes are lost here, not kept for a
        // later call.
        for (const Received& r : Take(sid))
            if (r.cls == 7 || r.cls == -1) out.push_back(r);
        return out;
    }
    // The member list (7,4): leader, name, members.
    static std::vector<std::string> Members(const Received& r) {
        CHostMessage m = Reading(r);
        // The two slots hold leader and name, and members are added from index 2. A result of size
        // 2 is therefore a list with no members, which is how a player learns he is out.
        std::vector<std::string> out(2);
        m.GetShortString(out[0]);
        m.GetShortString(out[1]);
        int16_t count = 0;
        m.GetByte(count);
        for (int i = 0; i < count; ++i) {
            std::string s;
            m.GetShortString(s);
            out.push_back(s);
        }
        return out;
    }
    // Anna leads "Squadron ANN" with Bert as member.
    void MakeSquadron() {
        // Kind 0 does two jobs: with an empty name it starts a squadron, with a player's name it
        // invites him. The order matters, since only a CO may invite and Bert's answer needs an
        // invitation from ANN to refer to.
        Send(anna, To(0).PutShortString(""));
        Send(anna, To(0).PutShortString("BRT"));
        Send(bert, To(2).PutShortString("ANN"));
        Take(anna);
        Take(bert);
    }
    void Upload(int sid, int kind, const std::string& name, const std::vector<std::string>& lines) {
        // A heading with the file name opens the upload, each line follows with end flag 0, and a
        // last message with flag 1 closes it. The closing message's empty text is not a line, so
        // an upload of no lines is still two messages.
        Send(sid, To(16).PutByte(kind).PutShortString(name));
        for (const std::string& l : lines) Send(sid, To(17).PutByte(kind).PutByte(0).PutLongString(l));
        Send(sid, To(17).PutByte(kind).PutByte(1).PutLongString(""));
    }
    // A download's name and lines.
    std::vector<std::string> Download(int sid, int kind, std::string* name) {
        Send(sid, To(15).PutByte(kind));
        std::vector<std::string> lines;
        bool ended = false;
        for (const Received& r : Got(sid)) {
            CHostMessage m = Reading(r);
            int16_t which = 0, end = 0;
            m.GetByte(which);
            EXPECT_EQ(which, kind);
            if (r.kind == 16) {
                m.GetShortString(*name);
            } else if (r.kind == 17) {
                m.GetByte(end);
                const std::string line = m.GetLongString();
                // The flag decides, not the text: an empty line with flag 0 is kept, while the
                // text of the closing message is dropped.
                if (end == 0) lines.push_back(line);
                else ended = true;
            } else {
                ADD_FAILURE() << "unexpected " << r.cls << "," << r.kind;
            }
        }
        // Without this check a download that stopped halfway could pass as a short one.
        EXPECT_TRUE(ended);
        return lines;
    }
};

}  // namespace

TEST_F(SquadronFixture, AStartedSquadronTakesTheInvitedPlayerAndTellsBoth) {
    Send(anna, To(0).PutShortString(""));
    auto got = Got(anna);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, 4);
    // The CO stands in the list twice, as leader and as first member, and the squadron's first
    // name is made from his call sign.
    EXPECT_EQ(Members(got[0]), (std::vector<std::string>{"ANN", "Squadron ANN", "ANN"}));
    Send(anna, To(0).PutShortString("BRT"));
    got = Got(bert);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, 0);
    CHostMessage invitation = Reading(got[0]);
    std::string from, name;
    invitation.GetShortString(from);
    invitation.GetShortString(name);
    EXPECT_EQ(from, "ANN");
    EXPECT_EQ(name, "Squadron ANN");
    // The answer names the player who invited, not the squadron.
    Send(bert, To(2).PutShortString("ANN"));
    for (const int sid : {anna, bert}) {
        got = Got(sid);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(Members(got[0]), (std::vector<std::string>{"ANN", "Squadron ANN", "ANN", "BRT"}));
    }
    // The players file names each one's squadron, for the boards and searches.
    EXPECT_GT(saves, 0);
    // The record names the CO, his contact and both scores.
    Send(bert, To(9).PutShortString("BRT"));
    got = Got(bert);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, 10);
    CHostMessage record = Reading(got[0]);
    std::string s[4];
    // The fields can only be read in the order they were written. The fourth is the motto, which
    // is read but not checked here.
    for (std::string& f : s) record.GetShortString(f);
    EXPECT_EQ(s[0], "Squadron ANN");
    EXPECT_EQ(s[1], "ANN");
    EXPECT_EQ(s[2], "Anna");
}

TEST_F(SquadronFixture, TheCoChangesTheTextsAndTheNameIsToldToTheMembers) {
    MakeSquadron();
    // The byte picks the text to change: 1 the name, 2 the motto, 3 the description, 4 the
    // address.
    Send(anna, To(12).PutByte(1).PutLongString("Aces"));
    Send(anna, To(12).PutByte(3).PutLongString("Line one\r\nline two"));
    Send(anna, To(12).PutByte(4).PutLongString("http://example.org/aces"));
    auto got = Got(bert);
    // Three texts were changed but Bert gets one message: only the new name is told to the
    // members.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Members(got[0]), (std::vector<std::string>{"ANN", "Aces", "ANN", "BRT"}));
    Take(anna);
    Send(bert, To(9).PutShortString("ANN"));
    got = Got(bert);
    ASSERT_EQ(got.size(), 1u);
    CHostMessage record = Reading(got[0]);
    std::string name, co, contact, motto, url;
    record.GetShortString(name);
    record.GetShortString(co);
    record.GetShortString(contact);
    record.GetShortString(motto);
    // The description is a long string between short ones, so it must be read with its own call
    // for the address after it to come out right.
    const std::string description = record.GetLongString();
    record.GetShortString(url);
    EXPECT_EQ(name, "Aces");
    EXPECT_EQ(description, "Line one\r\nline two");
    EXPECT_EQ(url, "http://example.org/aces");
    // The file keeps them for the next run.
    std::vector<HostSquadron> kept;
    std::string error;
    // The host is still running here, so the changes must already have been written when they were
    // made, not at shutdown.
    ASSERT_TRUE(LoadSquadrons(settings.squadronFile, kept, &error)) << error;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "Aces");
    EXPECT_EQ(kept[0].description, "Line one\r\nline two");
    // The file lists the members without the CO, unlike the member list sent to players, which
    // begins with him.
    EXPECT_EQ(kept[0].members, (std::vector<std::string>{"BRT"}));
}

TEST_F(SquadronFixture, ExpelledWithdrawnAndDisbandedMembersHearTheyAreOut) {
    MakeSquadron();
    Send(anna, To(3).PutByte(1).PutShortString("BRT"));
    auto got = Got(bert);
    ASSERT_EQ(got.size(), 1u);
    // Leader and name are still filled in; the missing members are what tell Bert he was expelled.
    EXPECT_EQ(Members(got[0]), (std::vector<std::string>{"ANN", "Squadron ANN"}));
    got = Got(anna);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Members(got[0]), (std::vector<std::string>{"ANN", "Squadron ANN", "ANN"}));

    // Bert is invited afresh, because leaving on his own can only be tested on a member.
    Send(anna, To(0).PutShortString("BRT"));
    Send(bert, To(2).PutShortString("ANN"));
    Take(anna);
    Take(bert);
    Send(bert, To(5));
    got = Got(bert);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Members(got[0]).size(), 2u);
    // Clears whatever Anna was sent about the withdrawal, so that the answer to disbanding is
    // counted alone.
    Take(anna);

    Send(anna, To(7));
    got = Got(anna);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Members(got[0]).size(), 2u);
    Send(bert, To(9).PutShortString("ANN"));
    got = Got(bert);
    ASSERT_EQ(got.size(), 1u);
    // The first two numbers are the error, the last two the class and kind of the request refused:
    // here the record request (7,9), since no squadron is left to describe.
    EXPECT_EQ(got[0].body, ErrorBody(23, 4, 7, 9));
}

TEST_F(SquadronFixture, TheLeadGoesToAMemberOnly) {
    MakeSquadron();
    // ZZZ is no member, so the lead stays with Anna and she can still hand it to Bert in the next
    // step.
    Send(anna, To(11).PutShortString("ZZZ"));
    auto got = Got(anna);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, ErrorBody(23, 4, 7, 11));
    Send(anna, To(11).PutShortString("BRT"));
    got = Got(bert);
    ASSERT_EQ(got.size(), 1u);
    // The new CO moves to the head of the members and the old one stays on as an ordinary member.
    EXPECT_EQ(Members(got[0]), (std::vector<std::string>{"BRT", "Squadron ANN", "BRT", "ANN"}));
    // Anna is a member now: what only the CO may do is refused.
    Take(anna);
    Send(anna, To(3).PutByte(1).PutShortString("BRT"));
    got = Got(anna);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, ErrorBody(23, 13, 7, 3));
}

TEST_F(SquadronFixture, WhatTheHostRefuses) {
    MakeSquadron();
    struct Case {
        const char* what;
        int who;  // 0 Anna (CO), 1 Bert (member)
        CHostMessage msg;
        std::string reply;
    };
    // Two errors are told apart: (23,4) when the player, invitation or text asked for is not
    // there, and (23,13) when the request itself is not allowed. All cases run on one squadron, so
    // a case that wrongly succeeded could upset those after it.
    std::vector<Case> cases;
    cases.push_back({"a member invites", 1, To(0).PutShortString("ANN"), ErrorBody(23, 13, 7, 0)});
    cases.push_back({"an invitation to a player offline", 0, To(0).PutShortString("NOBODY"), ErrorBody(23, 4, 7, 0)});
    cases.push_back({"an invitation to a member", 0, To(0).PutShortString("BRT"), ErrorBody(23, 13, 7, 0)});
    cases.push_back({"a second squadron", 0, To(0).PutShortString(""), ErrorBody(23, 13, 7, 0)});
    cases.push_back({"an answer to no invitation", 1, To(2).PutShortString("ANN"), ErrorBody(23, 4, 7, 2)});
    cases.push_back({"a member renames", 1, To(12).PutByte(1).PutLongString("Mine"), ErrorBody(23, 13, 7, 12)});
    cases.push_back({"a name too long", 0, To(12).PutByte(1).PutLongString(std::string(29, 'n')), ErrorBody(23, 13, 7, 12)});
    cases.push_back({"an empty name", 0, To(12).PutByte(1).PutLongString(""), ErrorBody(23, 13, 7, 12)});
    // A squadron opens in the file with a line such as "[squadron A]", so a closing bracket inside
    // the name would end it early.
    cases.push_back({"a name that breaks the file", 0, To(12).PutByte(1).PutLongString("A]b"), ErrorBody(23, 13, 7, 12)});
    // The motto must stay on one line; the description, by contrast, may hold line breaks.
    cases.push_back({"a line break in the motto", 0, To(12).PutByte(2).PutLongString("a\nb"), ErrorBody(23, 13, 7, 12)});
    cases.push_back({"a motto too long", 0, To(12).PutByte(2).PutLongString(std::string(61, 'm')), ErrorBody(23, 13, 7, 12)});
    cases.push_back({"field 6", 0, To(12).PutByte(6).PutLongString("x"), ErrorBody(23, 13, 7, 12)});
    cases.push_back({"a member uploads", 1, To(16).PutByte(0).PutShortString("x.txt"), ErrorBody(23, 13, 7, 16)});
    // A line is accepted only after a heading (7,16) has opened an upload.
    cases.push_back({"a line with no upload", 0, To(17).PutByte(0).PutByte(0).PutLongString("x"), ErrorBody(23, 13, 7, 17)});
    cases.push_back({"a member discards", 1, To(18).PutByte(0), ErrorBody(23, 13, 7, 18)});
    cases.push_back({"a download of nothing", 1, To(15).PutByte(0), ErrorBody(23, 4, 7, 15)});
    cases.push_back({"a CO withdraws", 0, To(5), ErrorBody(23, 13, 7, 5)});
    for (Case& c : cases) {
        const int sid = c.who == 0 ? anna : bert;
        Send(sid, c.msg);
        const auto got = Got(sid);
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0].body, c.reply) << c.what;
        // Both queues are emptied, so a message sent to the other player cannot be taken for the
        // next case's reply.
        Take(anna);
        Take(bert);
    }
    // Nothing of it changed the squadron.
    std::vector<HostSquadron> kept;
    // Read from the file rather than from replies, this shows that no refused request left a trace
    // in what is stored.
    ASSERT_TRUE(LoadSquadrons(settings.squadronFile, kept, nullptr));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "Squadron ANN");
    EXPECT_EQ(kept[0].members, (std::vector<std::string>{"BRT"}));
    EXPECT_TRUE(kept[0].motto.empty());
}

TEST_F(SquadronFixture, OrdersAndBriefingsComeDownAsTheyWentUp) {
    MakeSquadron();
    std::string longLine;
    while (longLine.size() < 250) longLine += "Rendezvous over the lighthouse at angels twelve; ";
    // The phrase has 49 characters, so the loop stops after six copies, at 294, and this cuts the
    // line to exactly 250.
    longLine.resize(250);
    std::vector<std::string> many;
    // Double and trailing blanks are there to catch any trimming; with the long line and the empty
    // last one the briefing has 302 lines.
    for (int i = 0; i < 300; ++i) many.push_back("GROUP " + std::to_string(i) + "  with   blanks  ");
    many.push_back(longLine);
    many.push_back("");
    struct Case {
        int kind;
        std::string file;
        std::vector<std::string> lines;
        std::string name;  // the download's plain name
    };
    // The name that comes down is the last part of the path without its extension, whichever slash
    // divides it. "../../etc/passwd" gives "passwd", and "...", which leaves nothing usable, gives
    // "briefing". Each upload replaces the earlier one of its kind.
    const Case cases[] = {
        {0, "C:\\Orders\\dawn patrol.txt", {"Patrol the Channel at dawn.", "", "Return by 0800."}, "dawn patrol"},
        {0, "empty.txt", {}, "empty"},
        {1, "raid.msn", many, "raid"},
        {1, "../../etc/passwd", {"x"}, "passwd"},
        {1, "...", {}, "briefing"},
    };
    for (const Case& c : cases) {
        Upload(anna, c.kind, c.file, c.lines);
        // A successful upload is silent; a reply here would be a refusal or something unexpected.
        EXPECT_TRUE(Got(anna).empty()) << c.file;
        std::string name;
        EXPECT_EQ(Download(bert, c.kind, &name), c.lines) << c.file;
        EXPECT_EQ(name, c.name);
    }
    // The operations name what is there; a discard with the refresh in the same message.
    Send(bert, To(13));
    auto got = Got(bert);
    ASSERT_EQ(got.size(), 1u);
    CHostMessage ops = Reading(got[0]);
    std::string co, orders, briefing;
    ops.GetShortString(co);
    ops.GetShortString(orders);
    ops.GetShortString(briefing);
    EXPECT_EQ(co, "ANN");
    // These are the last upload of each kind from the cases above. The operations show the file
    // name with its extension and the line count, where a download gives the plain name.
    EXPECT_EQ(orders, "empty.txt (0 lines)");
    EXPECT_EQ(briefing, "briefing.msn (0 lines)");
    CHostMessage discard = To(18);
    // A second message id follows the discard's own field, so the host has to go on reading after
    // the first request. The single reply, kind 14, must already show the briefing gone.
    discard.PutByte(1).PutMessageId(CHostMsgId(7, 13));
    Send(anna, discard);
    got = Got(anna);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, 14);
    ops = Reading(got[0]);
    ops.GetShortString(co);
    ops.GetShortString(orders);
    ops.GetShortString(briefing);
    EXPECT_EQ(briefing, "");
}

TEST_F(SquadronFixture, OrdersLongerThanTwoKilobytesAreRefusedAndTheOldOnesStay) {
    MakeSquadron();
    Upload(anna, 0, "a.txt", {"keep these"});
    Take(anna);
    // Each line counts one byte more than its 78 characters. 25 lines would make 1975 bytes; the
    // 26th takes the total 6 past 2048.
    std::vector<std::string> lines(26, std::string(78, 'o'));  // 26 x 79 = 2054 bytes
    Upload(anna, 0, "b.txt", lines);
    auto got = Got(anna);
    ASSERT_FALSE(got.empty());
    // The error names kind 17, a line message, so the heading was accepted and the limit struck
    // while the text was arriving. Only the first reply is checked, as messages sent after the
    // refusal may be answered too.
    EXPECT_EQ(got[0].body, ErrorBody(23, 13, 7, 17));
    std::string name;
    // The refused upload had already been opened under a new name, yet the earlier orders must
    // still come down whole.
    EXPECT_EQ(Download(bert, 0, &name), (std::vector<std::string>{"keep these"}));
}

namespace {

std::string RandomText(std::mt19937& rng, size_t most, bool lineBreaks) {
    std::string s;
    // The length runs from 0 to the limit inclusive, so both empty and full texts can occur.
    const size_t n = rng() % (most + 1);
    for (size_t i = 0; i < n; ++i) {
        // One pick in twenty each goes to a line feed, a carriage return and a backslash, the
        // characters the file has to escape. Without line breaks, picks 0 and 1 fall through to
        // the printable characters 32 to 126.
        const int pick = static_cast<int>(rng() % 20);
        if (lineBreaks && pick == 0) s += '\n';
        else if (lineBreaks && pick == 1) s += '\r';
        else if (pick == 2) s += '\\';
        else s += static_cast<char>(32 + rng() % 95);
    }
    return s;
}

}  // namespace

TEST(SquadronRecords, WhatIsSavedIsReadBack) {
    testsupport::TempDir folder;
    const std::string path = (folder.path() / "squadrons.txt").string();
    // The fixed seed makes each run produce the same squadrons, so a failing round can be
    // repeated.
    std::mt19937 rng(1145);
    for (int round = 0; round < 40; ++round) {
        std::vector<HostSquadron> squadrons;
        const int count = static_cast<int>(rng() % 4);
        for (int i = 0; i < count; ++i) {
            HostSquadron s;
            // The prefix keeps the name from being empty, which the loader refuses, and keeps the
            // squadrons of one round apart. The whole is at most 22 characters, within the limit.
            s.name = "S" + std::to_string(i) + RandomText(rng, 20, false);
            // The one printable character a name cannot hold in the file is swapped out.
            std::replace(s.name.begin(), s.name.end(), ']', ')');
            s.co = "C" + std::to_string(i);
            s.motto = RandomText(rng, kSquadronMottoMax, false);
            s.description = RandomText(rng, kSquadronDescriptionMax, true);
            s.url = RandomText(rng, kSquadronUrlMax, false);
            s.night = RandomText(rng, kSquadronNightMax, false);
            for (int m = static_cast<int>(rng() % 5); m > 0; --m) s.members.push_back("M" + std::to_string(rng() % 999));
            // About half the squadrons have no orders at all. Those that do may have a file name
            // and no lines, a different state that must also survive.
            if (rng() % 2) {
                s.orders.file = "o.txt";
                for (int l = static_cast<int>(rng() % 6); l > 0; --l) s.orders.lines.push_back(RandomText(rng, 79, false));
            }
            if (rng() % 2) {
                s.briefing.file = "b.msn";
                for (int l = static_cast<int>(rng() % 9); l > 0; --l) s.briefing.lines.push_back(RandomText(rng, 300, false));
            }
            squadrons.push_back(std::move(s));
        }
        // Every round saves to the same path, so a save has to replace the previous file
        // completely, even when the new one is shorter.
        ASSERT_TRUE(SaveSquadrons(path, squadrons));
        std::vector<HostSquadron> back;
        std::string error;
        ASSERT_TRUE(LoadSquadrons(path, back, &error)) << error;
        // The whole records are compared, with squadrons, members and lines in their order.
        EXPECT_EQ(back, squadrons) << round;
    }
}

TEST(SquadronRecords, ABrokenFileIsRefusedWithItsLine) {
    testsupport::TempDir folder;
    const std::string path = (folder.path() / "squadrons.txt").string();
    const std::pair<const char*, const char*> cases[] = {
        {"co = A\n", "line 1: a key outside a squadron"},
        {"[squadron A]\ncolour = red\n", "line 2: unknown key"},
        {"[squadron A]\nco = A\n| loose\n", "line 3: a text line outside orders or briefing"},
        {"[squadron A]\nmotto = x\n", "line 2: a squadron without a CO"},
        {"[squadron A]\nco = A\nmotto = bad\\q\n", "line 3: bad escape"},
        {"[squadron ]\n", "line 1: bad squadron name"},
        {"[squadron A]\nco A\n", "line 2: not a key = value line"},
    };
    for (const auto& [text, why] : cases) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before it is loaded.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        std::vector<HostSquadron> out;
        std::string error;
        EXPECT_FALSE(LoadSquadrons(path, out, &error)) << text;
        EXPECT_EQ(error, why) << text;
        EXPECT_TRUE(out.empty());
    }
}

TEST(SquadronRecords, AnUnreadableFileIsLeftAsItIsWhenTheSquadronsChange) {
    testsupport::TempDir folder;
    HostSettings settings;
    settings.squadronFile = (folder.path() / "squadrons.txt").string();
    const std::string broken = "[squadron Aces]\nco = ANN\ncolour = red\n";
    std::ofstream(settings.squadronFile, std::ios::binary) << broken;
    settings.players.push_back(HostPlayer{"anna", "ok:secret", "ANN", "Anna", 1});
    std::vector<std::string> log;
    HostCore core(settings, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; },
                  [&](const std::string& l) { log.push_back(l); });
    const int sid = core.Open();
    core.Receive(sid, MakeLoginLine("anna", "secret"));
    CHostMessage v;
    v.Begin(0).PutMessageId(CHostMsgId(2, 13)).PutShortString("310b").PutByte(1).PutShortString(kHostHandshakeAnswer);
    core.Receive(sid, Client(v));
    core.TakeOutput(sid);
    // Starting a squadron is a change that would normally be saved. It must still work for the
    // player, with the member list as the reply, although the file is not to be touched.
    core.Receive(sid, Client(To(0).PutShortString("")));
    const std::vector<Received> got = Split(core.TakeOutput(sid));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, 4);
    std::ifstream in(settings.squadronFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Compared byte for byte: someone can still mend the file by hand, which an overwrite would
    // have made impossible.
    EXPECT_EQ(text.str(), broken);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("line 3") != std::string::npos; }));
}

// The players' squadron names of the settings become squadrons only where the squadron file
// can hold them: what the host saves must open again.
TEST(SquadronRecords, OnlyNamesTheFileCanHoldAreTakenFromTheSettings) {
    testsupport::TempDir folder;
    const std::string path = (folder.path() / "squadrons.txt").string();
    HostSquadrons squadrons(path);
    // Only ANN and EVE pass. BOB's name is one character over the limit while EVE's is exactly at
    // it, CAT's has a line break and DAN's a closing bracket.
    squadrons.AddNamedSquadrons({{"ANN", "Aces"},
                                 {"BOB", std::string(kSquadronNameMax + 1, 'x')},
                                 {"CAT", "Two\nlines"},
                                 {"DAN", "Bra]cket"},
                                 {"EVE", std::string(kSquadronNameMax, 'y')}});
    // A second call adds to the first one's result; the tab is refused as well, so the count stays
    // at two.
    squadrons.AddNamedSquadrons({{"FAY", std::string("Tab\there")}});
    ASSERT_EQ(squadrons.Squadrons().size(), 2u);
    EXPECT_EQ(squadrons.Squadrons()[0].name, "Aces");
    EXPECT_EQ(squadrons.Squadrons()[1].co, "EVE");
    ASSERT_TRUE(SaveSquadrons(path, squadrons.Squadrons()));
    std::vector<HostSquadron> back;
    std::string error;
    ASSERT_TRUE(LoadSquadrons(path, back, &error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].name, std::string(kSquadronNameMax, 'y'));
}

TEST_F(SquadronFixture, SquadronMessagesCutShortAndChangedNeverFault) {
    MakeSquadron();
    Upload(anna, 1, "raid.msn", {"line one", "line two"});
    Take(anna);
    std::mt19937 rng(7145);
    for (int i = 0; i < 1500; ++i) {
        // Kinds 0 to 19 take in every squadron request used in these tests, and the fields that
        // follow are chosen without regard to what the kind expects.
        CHostMessage m = To(static_cast<int>(rng() % 20));
        const int fields = static_cast<int>(rng() % 4);
        for (int f = 0; f < fields; ++f) {
            switch (rng() % 3) {
                case 0: m.PutByte(static_cast<int32_t>(rng() % 90)); break;
                case 1: m.PutShortString(rng() % 2 ? "ANN" : "BRT"); break;
                default: m.PutLongString(std::string(rng() % 120, 'x')); break;
            }
        }
        std::string frame = Client(m);
        // Cut or change the body (its checksum made again by framing a copy).
        std::string body = frame.substr(2, frame.size() - 6);
        // The new length is from 2 up to the old one, so the id always survives: a body of 10
        // becomes 2 to 10 characters long. A change, too, only touches characters from index 2 on.
        if (rng() % 2 && body.size() > 2) body.resize(2 + rng() % (body.size() - 1));
        if (rng() % 3 == 0 && body.size() > 2) body[2 + rng() % (body.size() - 2)] = static_cast<char>(33 + rng() % 94);
        CHostMessage again;
        again.Begin(0);
        // Taking off 33 undoes the offset PutByte adds, so the body is copied as it stands.
        // Framing it again gives a matching checksum, and the damage reaches the code that reads
        // the fields instead of being stopped at the frame.
        for (const char c : body) again.PutByte(static_cast<unsigned char>(c) - 33);
        // The sender is CO or member by chance, so both the permitted and the refused paths are
        // reached. Nothing is expected of the replies; they are taken only to keep the queues
        // empty.
        core->Receive(rng() % 2 ? anna : bert, Client(again));
        Take(anna);
        Take(bert);
    }
}
