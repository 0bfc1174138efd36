// The host's ready rooms scripted through a player: the move by country, the type mask and
// availability, the aircraft kept and confirmed, bombs and cargo with their refusals.
#include <gtest/gtest.h>

#include "aircraft/aircraft_types.h"
#include "tools/host/tests/host_fixture.h"

using namespace hosttest;

namespace {

struct ReadyHost : HostFixture {
    void Send(int sid, int cls, int kind, int number = -1, int byte = -1) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(cls, kind));
        if (number >= 0) m.PutNumber(1, static_cast<uint32_t>(number));
        if (byte >= 0) m.PutByte(byte);
        core->Receive(sid, Client(m));
    }
    // A reply's (class, kind), or the error pair of an error reply.
    static std::pair<int, int> Pair(const Received& r) {
        if (r.cls == -1) return {static_cast<unsigned char>(r.body[1]) - 33, static_cast<unsigned char>(r.body[2]) - 33};
        return {r.cls, r.kind};
    }
    // The one reply of a request; (-1, count) when there is not exactly one.
    std::pair<int, int> Reply(int sid) {
        auto out = Take(sid);
        if (out.size() != 1) return {-1, static_cast<int>(out.size())};
        return Pair(out[0]);
    }
};

}  // namespace

TEST_F(ReadyHost, TheReadyRoomIsOneOfTheOwnCountryOnly) {
    const int anna = Online("anna", "secret");  // country 1
    struct Case {
        int room;
        std::pair<int, int> reply;
    } cases[] = {{2005, {23, 1}}, {3999, {23, 1}}, {4000, {23, 2}}, {1000, {3, 2}}, {1999, {3, 2}}};
    for (const Case& c : cases) {
        Move(anna, c.room);
        auto out = Take(anna);
        // The first move is preceded by the entry (13,0).
        const size_t at = !out.empty() && Pair(out[0]) == std::make_pair(13, 0) ? 1 : 0;
        ASSERT_GT(out.size(), at) << c.room;
        EXPECT_EQ(Pair(out[at]), c.reply) << c.room;
    }
    EXPECT_EQ(core->RoomOf(anna), 1999);
}

TEST_F(ReadyHost, TypesAreOfferedConfirmedAndLoaded) {
    const int anna = Online("anna", "secret");
    // Not at a field: no list, no aircraft.
    Send(anna, 2, 2);
    EXPECT_EQ(Reply(anna), std::make_pair(23, 3));
    Move(anna, 1003);
    Take(anna);
    Send(anna, 2, 25);
    auto mask = Take(anna);
    ASSERT_EQ(mask.size(), 1u);
    CHostMessage m = Reading(mask[0]);
    const uint32_t high = static_cast<uint32_t>(m.GetNumber(4)), low = static_cast<uint32_t>(m.GetNumber(4));
    EXPECT_TRUE(low & (1u << 2));    // the P-51D
    EXPECT_TRUE(low & (1u << 21));   // the transport
    EXPECT_TRUE(high & (1u << 2));   // the truck (34)
    for (int t = 0; t < 62; ++t) {
        if ((GetPlaneCapabilities(t) & kCapNotOffered) == 0) continue;
        EXPECT_FALSE((t < 32 ? low >> t : high >> (t - 32)) & 1u) << t;
    }
    Send(anna, 2, 2);
    auto avail = Take(anna);
    ASSERT_EQ(avail.size(), 1u);
    m = Reading(avail[0]);
    int16_t b = 0;
    m.GetByte(b);
    EXPECT_EQ(m.GetNumber(1), 3);
    EXPECT_EQ(static_cast<uint32_t>(m.GetNumber(4)), high);
    EXPECT_EQ(static_cast<uint32_t>(m.GetNumber(4)), low);

    // Bombs before any aircraft, then the B-17 (type 10) confirmed.
    Send(anna, 0, 4, -1, 4);
    EXPECT_EQ(Reply(anna), std::make_pair(23, 3));
    Send(anna, 0, 3, 11);
    auto confirmed = Take(anna);
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(Reading(confirmed[0]).GetNumber(1), 11);
    const int capacity = GetPlaneData(10)->defaultStores;
    ASSERT_GT(capacity, 0);
    Send(anna, 0, 4, -1, capacity);
    EXPECT_EQ(Reply(anna), std::make_pair(-1, 0));  // taken quietly
    Send(anna, 0, 4, -1, capacity + 1);
    EXPECT_EQ(Reply(anna), std::make_pair(23, 15));
    Send(anna, 0, 5, -1, 3);
    EXPECT_EQ(Reply(anna), std::make_pair(23, 6));  // a bomber takes no cargo

    // Types outside the tables keep the B-17; the truck takes supplies but no bombs.
    for (const int number : {0, 63, 7224}) {
        Send(anna, 0, 3, number);
        auto kept = Take(anna);
        ASSERT_EQ(kept.size(), 1u) << number;
        EXPECT_EQ(Reading(kept[0]).GetNumber(1), 11) << number;
    }
    Send(anna, 0, 3, 35);
    Take(anna);
    Send(anna, 0, 4, -1, 1);
    EXPECT_EQ(Reply(anna), std::make_pair(26, 15));
    Send(anna, 0, 5, -1, 3);
    EXPECT_EQ(Reply(anna), std::make_pair(-1, 0));
    Send(anna, 0, 5, -1, 4);
    EXPECT_EQ(Reply(anna), std::make_pair(23, 6));
}
