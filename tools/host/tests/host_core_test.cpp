// The host's logic scripted through two sessions: log-in, greeting, version, rooms,
// chat, directory, handle and ID changes, crew requests and refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "net/host_codec.h"
#include "platform/net/host_login.h"
#include "net/host_message.h"
#include "tools/host/host_core.h"
#include "tools/host/tests/host_fixture.h"

using namespace host;

using namespace hosttest;

namespace {

// A log-in line is answered by one plain sentence when it is refused, and the session then asks to
// be closed. That is why each case opens a session of its own. A wrong password for anna and a
// name the host has never heard of get the same sentence, so the answer does not tell which of the
// two was wrong.
TEST_F(HostFixture, LogInRefusalsAreOneLineAndClose) {
    // The last case has 600 characters and no line end. The host must refuse it on length alone,
    // without waiting for a newline that may not come.
    const struct {
        std::string line;
        const char* answer;
    } cases[] = {
        {MakeLoginLine("anna", "pa55-not-it"), "Log-in refused: unknown player or wrong password."},
        {MakeLoginLine("nobody", "secret"), "Log-in refused: unknown player or wrong password."},
        {"HELLO\n", "Log-in refused: expected a log-in line."},
        {std::string(600, 'x'), "Log-in refused: the log-in line is too long."},
    };
    for (const auto& c : cases) {
        const int sid = core->Open();
        core->Receive(sid, c.line);
        const auto out = Take(sid);
        ASSERT_EQ(out.size(), 1u) << c.answer;
        EXPECT_EQ(out[0].cls, -100);
        EXPECT_EQ(out[0].body, c.answer);
        EXPECT_TRUE(core->WantsClose(sid));
    }
    // The fixture's log gathers the lines of all four sessions, so one search at the end covers
    // them. The wrong password is an unusual word, which keeps a match from being a coincidence.
    for (const std::string& l : log) EXPECT_EQ(l.find("pa55-not-it"), std::string::npos) << "no password in the log";
}

// The host has to collect input until the line is complete: the first five characters bring no
// output at all, and the rest brings the single greeting.
TEST_F(HostFixture, LogInInPiecesAndASecondCopyOfAPlayerIsRefused) {
    const int a = core->Open();
    const std::string line = MakeLoginLine("anna", "secret");
    core->Receive(a, line.substr(0, 5));
    EXPECT_TRUE(Take(a).empty());
    core->Receive(a, line.substr(5));
    EXPECT_EQ(Take(a).size(), 1u);
    // The name and password are right this time, so the refusal rests on session a alone. That
    // session has logged in but has not sent its version yet, and it already counts as online
    // here.
    const int again = core->Open();
    core->Receive(again, line);
    const auto out = Take(again);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].body, "Log-in refused: that player is already online.");
}

// All four attempts run on one session. A refused version or handshake is answered with an error
// but leaves the session open, so the correct message at the end still brings the player online.
TEST_F(HostFixture, VersionAndHandshakeAreChecked) {
    const int sid = core->Open();
    core->Receive(sid, MakeLoginLine("anna", "secret"));
    Take(sid);
    core->Receive(sid, Version("300b"));
    auto out = Take(sid);
    ASSERT_EQ(out.size(), 1u);
    // The last two numbers of an error body are the id of the message it answers, here (2,13), and
    // the first two are the error itself: (23,7) for the version, (23,9) below for the handshake.
    EXPECT_EQ(out[0].body, ErrorBody(23, 7, 2, 13));
    core->Receive(sid, Version("310b", std::string(27, 'x')));
    out = Take(sid);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].body, ErrorBody(23, 9, 2, 13));
    EXPECT_FALSE(core->IsOnline(sid));
    // A frame with a broken checksum is dropped.
    std::string bad = Version();
    // One bit of the second-to-last byte is flipped, so the frame keeps its length and its last
    // byte and only its content no longer adds up.
    bad[bad.size() - 2] ^= 1;
    core->Receive(sid, bad);
    // Dropping is silent, with no error message. The next frame must still be understood, which
    // shows that the bad one left nothing behind in the input.
    EXPECT_TRUE(Take(sid).empty());
    core->Receive(sid, Version());
    EXPECT_TRUE(core->IsOnline(sid));
}

// Anna enters first and bert second, so anna's output shows what a player already in the room is
// told about an arrival. Each Take empties a session's output, and the exact counts further down
// depend on nothing being left over from the step before.
TEST_F(HostFixture, TwoPlayersMeetInARoomAndChat) {
    const int a = Online("anna", "secret");
    const int b = Online("bert", "hunter2");
    Move(a, 1);
    auto out = Take(a);
    ASSERT_GE(out.size(), 4u);
    // The first move enters the player: the directory's size and his own record, first.
    EXPECT_EQ(out[0].cls, 13);
    EXPECT_EQ(out[0].kind, 0);
    EXPECT_NE(out[0].body.find("Anna"), std::string::npos);
    EXPECT_EQ(out[1].cls, 3);  // (3,2) into room 1
    EXPECT_EQ(out[2].cls, 13);
    Move(b, 1);
    Take(b);
    out = Take(a);  // anna hears of bert: his record and his presence
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].cls, 13);
    EXPECT_EQ(out[0].kind, 1);
    EXPECT_NE(out[0].body.find("Bert"), std::string::npos);
    EXPECT_EQ(out[1].cls, 2);
    EXPECT_EQ(out[1].kind, 7);

    CHostMessage chat;
    // The byte after the id selects the audience. With 0 the text follows at once and goes to the
    // room; with 1, as in the private line below, the number of the receiving player stands
    // between the byte and the text.
    chat.Begin(0).PutMessageId(CHostMsgId(1, 1)).PutByte(0).PutShortString("hello room");
    core->Receive(a, Client(chat));
    // The line was sent as (1,1) and comes back as (1,2). The sender gets it too, so a client can
    // show its own line when the host returns it.
    for (const int sid : {a, b}) {
        out = Take(sid);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].cls, 1);
        EXPECT_EQ(out[0].kind, 2);
        EXPECT_NE(out[0].body.find("hello room"), std::string::npos);
    }
    // A private line reaches the named player and the sender only.
    CHostMessage priv;
    // The host gives out the player number, so the test asks the core for it instead of assuming a
    // value.
    priv.Begin(0).PutMessageId(CHostMsgId(1, 1)).PutByte(1).PutNumber(1, static_cast<uint32_t>(core->PlayerIdOf(a)))
        .PutShortString("psst");
    core->Receive(b, Client(priv));
    EXPECT_EQ(Take(a).size(), 1u);
    EXPECT_EQ(Take(b).size(), 1u);
    // Leaving: the other hears (2,17).
    core->Close(b);
    out = Take(a);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cls, 2);
    EXPECT_EQ(out[0].kind, 17);
}

// One player walks through the table in order, so every case starts from wherever the last
// accepted move left her.
TEST_F(HostFixture, RoomNumbersAndCommands) {
    const int a = Online("anna", "secret");
    // The rows sit close to the edges of the allowed ranges: 10 is accepted and 11 is not, 4000 is
    // refused and 5000 accepted, 9999 is accepted and 10000 refused without an officer's consent.
    const struct {
        int room;
        bool ok;
    } rooms[] = {{0, false}, {1, true}, {10, true}, {11, false}, {103, true}, {1001, true},
                 {4000, false}, {5000, true}, {9999, true}, {100000, false},
                 // A briefing's room is entered only when its officer accepted the player.
                 {10000, false}, {99999, false}};
    for (const auto& r : rooms) {
        Move(a, r.room);
        const auto out = Take(a);
        ASSERT_FALSE(out.empty()) << r.room;
        if (r.ok) {
            // The first move is preceded by the entry (13,0).
            const size_t at = out[0].cls == 13 && out[0].kind == 0 ? 1 : 0;
            // The index is 1 when the entry record comes first and 0 otherwise, so the same check
            // fits the first accepted move and the later ones.
            ASSERT_GT(out.size(), at);
            EXPECT_EQ(out[at].cls, 3) << r.room;
            EXPECT_EQ(core->RoomOf(a), r.room);
        } else {
            // The error has to be the very first message. Room 0 is tried before any accepted
            // move, so this also shows that a refused move does not enter the player.
            EXPECT_EQ(out[0].body, ErrorBody(23, 2, 3, 2)) << r.room;
        }
    }
    CHostMessage tune;
    // A command carries no message id: byte 21 comes directly after Begin, then the typed text.
    // The error for an unknown command accordingly has 0, 0 where the id of the refused message
    // would stand.
    tune.Begin(0).PutByte(21).PutShortString("/tune 7");
    core->Receive(a, Client(tune));
    Take(a);
    // Channel 7 of anna's country 1: 5000 + 1 x 1000 + 7.
    EXPECT_EQ(core->RoomOf(a), 6007);
    CHostMessage other;
    other.Begin(0).PutByte(21).PutShortString("/whatever");
    core->Receive(a, Client(other));
    const auto out = Take(a);
    ASSERT_EQ(out.size(), 1u);
    // An unknown command is answered with an error and not passed over in silence.
    EXPECT_EQ(out[0].body, ErrorBody(23, 13, 0, 0));
}

// Both players stand in room 2, so a successful change can be seen from both sides, while a
// refusal is looked for in anna's output only.
TEST_F(HostFixture, HandleAndIdChangesAreCheckedSavedAndShown) {
    const int a = Online("anna", "secret");
    const int b = Online("bert", "hunter2");
    Move(a, 2);
    Move(b, 2);
    Take(a);
    Take(b);
    CHostMessage handle;
    handle.Begin(0).PutMessageId(CHostMsgId(0, 2)).PutShortString("Red Baroness");
    core->Receive(a, Client(handle));
    // The request was (0,2), the news of it is (13,2). The player who made the change gets the
    // same message as the others.
    for (const int sid : {a, b}) {
        const auto out = Take(sid);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].cls, 13);
        EXPECT_EQ(out[0].kind, 2);
        EXPECT_NE(out[0].body.find("Red Baroness"), std::string::npos);
    }
    // The counter is raised by the fixture's save callback, so a value of 1 means that the
    // accepted change was handed over for saving exactly once.
    EXPECT_EQ(saves, 1);
    CHostMessage taken;
    taken.Begin(0).PutMessageId(CHostMsgId(0, 2)).PutShortString("Bert");
    core->Receive(a, Client(taken));
    // "Bert" is the other player's handle, and handles may not be shared.
    EXPECT_EQ(Take(a)[0].body, ErrorBody(23, 14, 0, 2));

    // The two kinds of refusal differ. An ID that belongs to another player gives (26,10), while
    // one that is badly formed, with seven letters or a space in it, gives (23,12). The accepted
    // case stands last, so the refused ones are tried while anna still has her first ID.
    const struct {
        std::string id;
        std::string reply;  // an error body, or "" for (13,4)
    } ids[] = {{"BRT", ErrorBody(26, 10, 2, 14)}, {"TOOLONG", ErrorBody(23, 12, 2, 14)}, {"A B", ErrorBody(23, 12, 2, 14)},
               {"AN2", ""}};
    for (const auto& c : ids) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(2, 14)).PutByte(6).PutShortString(c.id);
        core->Receive(a, Client(m));
        const auto out = Take(a);
        ASSERT_FALSE(out.empty()) << c.id;
        if (c.reply.empty()) {
            EXPECT_EQ(out[0].cls, 13);
            EXPECT_EQ(out[0].kind, 4);
            EXPECT_NE(out[0].body.find("AN2"), std::string::npos);
        } else {
            EXPECT_EQ(out[0].body, c.reply) << c.id;
        }
    }
    // Index 0 is anna, in the order the fixture adds the players. The new ID must reach the host's
    // settings as well as the message sent out.
    EXPECT_EQ(core->Settings().players[0].id, "AN2");
}

// Invitations are addressed by player ID and not by log-in name or handle. Neither player has
// chosen an arena or moved to a room, so being online is enough to receive one.
TEST_F(HostFixture, CrewInvitationGoesToThePlayerOfThatId) {
    const int a = Online("anna", "secret");
    const int b = Online("bert", "hunter2");
    CHostMessage invite;
    invite.Begin(0).PutMessageId(CHostMsgId(5, 6)).PutShortString("BRT").PutByte(84);
    core->Receive(a, Client(invite));
    auto out = Take(b);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cls, 5);
    EXPECT_EQ(out[0].kind, 6);
    // The invitation went out with the invited player's ID and arrives with the inviter's. The
    // host swaps the two, and the refusal below is turned round the same way, from ANN to BRT.
    EXPECT_NE(out[0].body.find("ANN"), std::string::npos);
    CHostMessage decline;
    decline.Begin(0).PutMessageId(CHostMsgId(5, 10)).PutShortString("ANN");
    core->Receive(b, Client(decline));
    out = Take(a);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].body.find("BRT"), std::string::npos);
    CHostMessage nobody;
    nobody.Begin(0).PutMessageId(CHostMsgId(5, 6)).PutShortString("ZZZ").PutByte(84);
    core->Receive(a, Client(nobody));
    // An ID that no player has is reported to the inviter as (23,4), so the invitation does not
    // vanish without a word.
    EXPECT_EQ(Take(a)[0].body, ErrorBody(23, 4, 5, 6));
}

// Port and voice limit are set by the test before saving, and the second player is compared field
// by field, so a key that is written but not read back, or the other way round, shows up here.
TEST_F(HostFixture, SettingsFileRoundTrip) {
    const std::string path = testing::TempDir() + "host_settings_test.ini";
    settings.port = 7761;
    settings.voiceSeconds = 12;
    ASSERT_TRUE(SaveHostSettings(path, settings));
    HostSettings back;
    std::string error;
    ASSERT_TRUE(LoadHostSettings(path, back, &error)) << error;
    EXPECT_EQ(back.port, 7761);
    ASSERT_EQ(back.players.size(), 2u);
    EXPECT_EQ(back.players[1].name, "bert");
    EXPECT_EQ(back.players[1].password, "ok:hunter2");
    EXPECT_EQ(back.players[1].id, "BRT");
    EXPECT_EQ(back.players[1].handle, "Bert");
    EXPECT_EQ(back.players[1].country, 2);
    // The test does not set the handshake, so this checks that its default comes through saving
    // and loading.
    EXPECT_EQ(back.handshake, kHostHandshakeAnswer);
    EXPECT_EQ(back.voiceSeconds, 12);
    // A voice limit that is not a whole number of seconds up to 255 is named.
    for (const char* bad : {"-1", "256", "7s", ""}) {
        const std::string file = testing::TempDir() + "host_settings_voice.ini";
        // The stream is a temporary that is closed at the end of this statement. The file is
        // therefore complete on disk before the next line loads it.
        std::ofstream(file) << "[host]\nvoice = " << bad << "\n";
        EXPECT_FALSE(LoadHostSettings(file, back, &error)) << bad;
        EXPECT_NE(error.find("voice"), std::string::npos) << error;
        std::filesystem::remove(file);
    }
    // The two lines are added to the end of the file that has just loaded without error, so the
    // failure can only come from them. The message has to mention a line, so that the place in the
    // file can be found.
    std::FILE* f = std::fopen(path.c_str(), "ab");
    std::fputs("[player x]\ncountry = 9\n", f);
    std::fclose(f);
    EXPECT_FALSE(LoadHostSettings(path, back, &error));
    EXPECT_NE(error.find("line"), std::string::npos);
    std::filesystem::remove(path);
}

}  // namespace

// Walks the arena log-on in its order: (2,34) asks for the list, (3,4) chooses an arena and brings
// a new greeting, (2,28) asks to enter, and a second version message completes the entry. Each
// step relies on the one before it.
TEST_F(HostFixture, ArenaLogOnFromTheListToTheWorldAndTheFirstClub) {
    const int sid = Online("anna", "secret");
    const auto send = [&](CHostMessage& m) { core->Receive(sid, Client(m)); };
    CHostMessage list;
    list.Begin(0).PutMessageId(CHostMsgId(2, 34));
    send(list);
    auto out = Take(sid);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::make_pair(out[0].cls, out[0].kind), std::make_pair(2, 33));
    EXPECT_EQ(std::make_pair(out[1].cls, out[1].kind), std::make_pair(2, 24));
    // The list arrives in two messages, (2,33) and (2,24), and the two names searched for are
    // spread over both.
    EXPECT_NE(out[0].body.find("Europe::"), std::string::npos);
    EXPECT_NE(out[1].body.find("Solomons::"), std::string::npos);

    // An arena the host does not have, then arena 1.
    const auto choose = [&](int n) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(3, 4)).PutNumber(1, static_cast<uint32_t>(n));
        send(m);
        return Take(sid);
    };
    out = choose(42);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].body, ErrorBody(24, 0, 3, 4));
    // The refused choice of arena 42 does no lasting harm: the same session can choose again at
    // once.
    out = choose(1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::make_pair(out[0].cls, out[0].kind), std::make_pair(3, 4));
    // An accepted choice is followed by a fresh greeting, and the client has to answer it with its
    // version, just as it did after the log-in.
    EXPECT_NE(out[1].body.find(kHostGreetingWord), std::string::npos);

    CHostMessage enter;
    enter.Begin(0).PutMessageId(CHostMsgId(2, 28));
    send(enter);
    // The request to enter gets no answer of its own. The host remembers it and acts on it when
    // the version arrives.
    EXPECT_TRUE(Take(sid).empty());
    core->Receive(sid, Version());
    out = Take(sid);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(std::make_pair(out[0].cls, out[0].kind), std::make_pair(13, 0));
    EXPECT_EQ(std::make_pair(out[1].cls, out[1].kind), std::make_pair(0, 8));
    EXPECT_NE(out[1].body.find("terhteur.btf"), std::string::npos);
    EXPECT_NE(out[1].body.find("terhteur.odt"), std::string::npos);
    // The arena's voice time limit, then the first club.
    EXPECT_EQ(std::make_pair(out[2].cls, out[2].kind), std::make_pair(1, 7));
    // The limit is the last character of the message, stored as seconds plus kHostCodeBase. The
    // cast matters because a sum above 127 turns negative where char is signed, and would then not
    // equal the int.
    EXPECT_EQ(out[2].body.back(), static_cast<char>(settings.voiceSeconds + kHostCodeBase));
    EXPECT_EQ(std::make_pair(out[3].cls, out[3].kind), std::make_pair(3, 2));
    // The player is put into room 1 by the host; the client has sent no move.
    EXPECT_EQ(core->RoomOf(sid), 1);

    // A greeting answered without a chosen arena brings the list back.
    core->Receive(sid, Version());
    out = Take(sid);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::make_pair(out[0].cls, out[0].kind), std::make_pair(2, 33));
}

// The session has passed log-in and version but has not chosen an arena with (3,4). The same
// (2,28) that was taken silently in the log-on test is therefore refused here.
TEST_F(HostFixture, EntryWithoutAnAcceptedArenaIsRefused) {
    const int sid = Online("anna", "secret");
    CHostMessage enter;
    enter.Begin(0).PutMessageId(CHostMsgId(2, 28));
    core->Receive(sid, Client(enter));
    const auto out = Take(sid);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].body, ErrorBody(9, 8, 2, 28));
}
