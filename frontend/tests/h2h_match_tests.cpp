// Head-to-head match settings: the settings text and its swap, the range checks on a peer's
// text, the country rule, the chat entry's limit, the flight flag word, the start fields of
// both theaters and the start geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "frontend/h2h_match.h"
#include "net/host_message.h"

namespace {

H2HSettings Sample() {
    H2HSettings s;
    s.plane[0] = 7;
    s.plane[1] = 40;
    s.fuel[0] = 100;
    s.fuel[1] = 30;
    s.realism[1] = 1;
    s.start[1] = 1;
    s.altitude[0] = 12000;
    s.altitude[1] = 0;
    s.separation = 3000;
    s.country[0] = 2;
    s.country[1] = 0;
    s.field[0] = 11;
    s.field[1] = 2;
    s.continuous = 0;
    s.theater = 1;
    return s;
}

void ExpectEqual(const H2HSettings& a, const H2HSettings& b) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a.plane[i], b.plane[i]);
        EXPECT_EQ(a.fuel[i], b.fuel[i]);
        EXPECT_EQ(a.realism[i], b.realism[i]);
        EXPECT_EQ(a.start[i], b.start[i]);
        EXPECT_EQ(a.altitude[i], b.altitude[i]);
        EXPECT_EQ(a.country[i], b.country[i]);
        EXPECT_EQ(a.field[i], b.field[i]);
    }
    EXPECT_EQ(a.separation, b.separation);
    EXPECT_EQ(a.continuous, b.continuous);
    EXPECT_EQ(a.theater, b.theater);
}

TEST(H2HSettingsText, LayoutOfTheDefaults) {
    const std::string text = EncodeH2HSettings(H2HSettings{});
    ASSERT_EQ(text.size(), 77u);  // two bytes and fifteen 5-digit numbers
    EXPECT_EQ(text[0], 2 + 33);
    EXPECT_EQ(text[1], 2 + 33);
    CHostMessage m;
    m.FromText(text);
    m.SetPosition(2);
    EXPECT_EQ(m.GetNumber(4), 50);  // your fuel
}

TEST(H2HSettingsText, ProfileTextReadsAsWrittenAndAPeersTextSwapsTheSides) {
    const H2HSettings s = Sample();
    const std::string text = EncodeH2HSettings(s);
    H2HSettings own;
    ASSERT_TRUE(DecodeH2HSettings(text, false, own));
    ExpectEqual(own, s);

    // The receiver's "you" fields are the sender's "opponent" fields.
    H2HSettings peer;
    ASSERT_TRUE(DecodeH2HSettings(text, true, peer));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(peer.plane[i], s.plane[1 - i]);
        EXPECT_EQ(peer.fuel[i], s.fuel[1 - i]);
        EXPECT_EQ(peer.realism[i], s.realism[1 - i]);
        EXPECT_EQ(peer.start[i], s.start[1 - i]);
        EXPECT_EQ(peer.altitude[i], s.altitude[1 - i]);
        EXPECT_EQ(peer.country[i], s.country[1 - i]);
        EXPECT_EQ(peer.field[i], s.field[1 - i]);
    }
    EXPECT_EQ(peer.separation, s.separation);
    EXPECT_EQ(peer.continuous, s.continuous);
    EXPECT_EQ(peer.theater, s.theater);
    // Swapped twice is the sender's own view again.
    H2HSettings back;
    ASSERT_TRUE(DecodeH2HSettings(EncodeH2HSettings(peer), true, back));
    ExpectEqual(back, s);
}

// Seeded random settings in range: the text carries them unchanged.
TEST(H2HSettingsText, PropertyRandomSettingsRoundTrip) {
    std::mt19937 rng(42);
    for (int i = 0; i < 500; ++i) {
        H2HSettings s;
        for (int k = 0; k < 2; ++k) {
            s.plane[k] = static_cast<int32_t>(rng() % 62);
            s.fuel[k] = 1 + static_cast<int32_t>(rng() % 100);
            s.realism[k] = static_cast<int32_t>(rng() % 2);
            s.start[k] = static_cast<int32_t>(rng() % 2);
            s.altitude[k] = static_cast<int32_t>(rng() % 40001);
            s.field[k] = static_cast<int32_t>(rng() % 200);
        }
        s.country[0] = static_cast<int32_t>(rng() % 3);
        s.country[1] = (s.country[0] + 1 + static_cast<int32_t>(rng() % 2)) % 3;
        s.separation = 1 + static_cast<int32_t>(rng() % 50000);
        s.continuous = static_cast<int32_t>(rng() % 2);
        s.theater = static_cast<int32_t>(rng() % 2);
        H2HSettings r;
        ASSERT_TRUE(DecodeH2HSettings(EncodeH2HSettings(s), false, r));
        ExpectEqual(r, s);
    }
}

// A peer's text with one field out of range (or too short) is refused whole.
TEST(H2HSettingsText, RangeChecksRefuseThePeersText) {
    struct Case {
        const char* what;
        void (*spoil)(H2HSettings&);
    };
    const Case cases[] = {
        {"plane 62", [](H2HSettings& s) { s.plane[0] = 62; }},
        {"plane 84", [](H2HSettings& s) { s.plane[1] = 84; }},
        {"fuel 0", [](H2HSettings& s) { s.fuel[0] = 0; }},
        {"fuel 101", [](H2HSettings& s) { s.fuel[1] = 101; }},
        {"realism 2", [](H2HSettings& s) { s.realism[0] = 2; }},
        {"start 5", [](H2HSettings& s) { s.start[1] = 5; }},
        {"altitude 40001", [](H2HSettings& s) { s.altitude[0] = 40001; }},
        {"altitude -1", [](H2HSettings& s) { s.altitude[1] = -1; }},
        {"separation 0", [](H2HSettings& s) { s.separation = 0; }},
        {"separation 50001", [](H2HSettings& s) { s.separation = 50001; }},
        {"country 3", [](H2HSettings& s) { s.country[0] = 3; }},
        {"country -1", [](H2HSettings& s) { s.country[1] = -1; }},
        {"same country", [](H2HSettings& s) { s.country[1] = s.country[0]; }},
        {"field 9000", [](H2HSettings& s) { s.field[0] = 9000; }},
        {"field -5", [](H2HSettings& s) { s.field[1] = -5; }},
        {"continuous 2", [](H2HSettings& s) { s.continuous = 2; }},
        {"theater 7", [](H2HSettings& s) { s.theater = 7; }},
    };
    for (const Case& c : cases) {
        H2HSettings bad = Sample();
        c.spoil(bad);
        H2HSettings out;  // the defaults stay when the text is refused
        std::string why;
        EXPECT_FALSE(DecodeH2HSettings(EncodeH2HSettings(bad), true, out, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        ExpectEqual(out, H2HSettings{});
    }
    const std::string good = EncodeH2HSettings(Sample());
    H2HSettings out;
    EXPECT_FALSE(DecodeH2HSettings(good.substr(0, 76), true, out));
    EXPECT_FALSE(DecodeH2HSettings(std::string_view(), true, out));
    std::string withNul = good;
    withNul[40] = 0;
    EXPECT_FALSE(DecodeH2HSettings(withNul, true, out));
    ExpectEqual(out, H2HSettings{});
}

TEST(H2HSettings, CountriesNeverShared) {
    H2HSettings s;  // you A, opponent B
    ChooseH2HCountry(s, 0, 1);  // you take B: the opponent gets your previous A
    EXPECT_EQ(s.country[0], 1);
    EXPECT_EQ(s.country[1], 0);
    ChooseH2HCountry(s, 1, 2);  // no clash: nothing else moves
    EXPECT_EQ(s.country[0], 1);
    EXPECT_EQ(s.country[1], 2);
    ChooseH2HCountry(s, 0, 5);  // out of range: ignored
    EXPECT_EQ(s.country[0], 1);
}

TEST(H2HChat, EntryIsCutToWhatTheWireCarriesAndKeepsItsLineEnd) {
    EXPECT_EQ(CutH2HChatEntry(std::string(300, 'a')), std::string(82, 'a'));
    EXPECT_EQ(CutH2HChatEntry(std::string(300, 'a') + "\r\n"), std::string(82, 'a') + "\r\n");
    EXPECT_EQ(CutH2HChatEntry("hello\r\n"), "hello\r\n");
    // The cut line goes out whole as a short string, line end included.
    const std::string line = CutH2HChatEntry(std::string(100, 'b') + "\r\n");
    CHostMessage m;
    m.Begin(1).PutMessageId(CHostMsgId(15, 2)).PutShortString(line);
    CHostMessage r;
    r.FromText(m.Finish());
    r.SetPosition(2);
    std::string got;
    r.GetShortString(got);
    EXPECT_EQ(got, line);
    EXPECT_EQ(got.substr(got.size() - 2), "\r\n");

    EXPECT_EQ(H2HChatDisplayLine("Ace", "hi there\r\n"), "\r\nAce: hi there");
    EXPECT_EQ(H2HChatDisplayLine("Ace", "no end"), "Ace: no end");
}

TEST(H2HMatch, FlightFlagWords) {
    EXPECT_EQ(H2HFlightFlags(0, 0), 1087);
    EXPECT_EQ(H2HFlightFlags(1, 0), 1025);
    EXPECT_EQ(H2HFlightFlags(0, 1), 1215);
    EXPECT_EQ(H2HFlightFlags(1, 1), 1153);
}

TEST(H2HMatch, StartFieldsOfBothTheatersAgreeFromEachSide) {
    const int32_t europe[3][3][2] = {
        {{1, 1}, {3, 7}, {2, 13}}, {{7, 3}, {6, 6}, {8, 12}}, {{13, 2}, {12, 8}, {11, 11}}};
    for (int y = 0; y < 3; ++y) {
        for (int o = 0; o < 3; ++o) {
            int32_t r = 0, s = 0, r2 = 0, s2 = 0;
            H2HAirStartFields(0, y, o, &r, &s);
            EXPECT_EQ(r, europe[y][o][0]);
            EXPECT_EQ(s, europe[y][o][1]);
            H2HAirStartFields(0, o, y, &r2, &s2);  // the opponent's side
            EXPECT_EQ(r2, s) << y << o;
            EXPECT_EQ(s2, r) << y << o;
            H2HAirStartFields(1, y, o, &r, &s);
            const int32_t pacific[3] = {7, 8, 3};
            EXPECT_EQ(r, pacific[o]);
            EXPECT_EQ(s, pacific[y]);
            H2HAirStartFields(1, o, y, &r2, &s2);
            EXPECT_EQ(r2, s);
            EXPECT_EQ(s2, r);
        }
    }
    int32_t r = 0, s = 0;
    H2HAirStartFields(0, 0, 2, &r, &s);  // you A, opponent C: fields 2 and 13
    EXPECT_EQ(r, 2);
    EXPECT_EQ(s, 13);
}

TEST(H2HMatch, StartGeometry) {
    // Headings: east 0, north 900, west 1800, south 2700, north-west 1350.
    EXPECT_EQ(H2HAirStart(0, 0, 1000, 0, 100, false).heading, 0);
    EXPECT_EQ(H2HAirStart(0, 0, 0, 1000, 100, false).heading, 900);
    EXPECT_EQ(H2HAirStart(0, 0, -1000, 0, 100, false).heading, 1800);
    EXPECT_EQ(H2HAirStart(0, 0, 0, -1000, 100, false).heading, 2700);
    EXPECT_EQ(H2HAirStart(0, 0, -1000, 1000, 100, false).heading, 1350);
    EXPECT_EQ(H2HAirStart(0, 0, 1000, -1000, 100, false).heading, 3150);

    // Both in the air: each side starts half the rest of the way, so the two start 1.5 x
    // separation apart, from either side.
    const H2HStartPoint a = H2HAirStart(1000, 2000, 31000, 42000, 10000, false);
    const H2HStartPoint b = H2HAirStart(31000, 42000, 1000, 2000, 10000, false);
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 15000.0, 2.0);
    EXPECT_NEAR(std::hypot(a.x - 1000, a.y - 2000), (50000.0 - 15000.0) / 2, 2.0);
    EXPECT_EQ((a.heading + 1800) % 3600, b.heading);
    // Straight north and south too.
    const H2HStartPoint n = H2HAirStart(0, 0, 0, 40000, 10000, false);
    const H2HStartPoint s = H2HAirStart(0, 40000, 0, 0, 10000, false);
    EXPECT_EQ(n.y, 12500);
    EXPECT_EQ(s.y, 27500);
    EXPECT_EQ(s.heading, 2700);

    // Opponent at its field: 1.5 x separation short of it, facing it.
    const H2HStartPoint f = H2HAirStart(0, 0, 0, 40000, 10000, true);
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.y, 25000);
    const H2HStartPoint g = H2HAirStart(0, 40000, 0, 0, 10000, true);
    EXPECT_EQ(g.y, 15000);
}

TEST(H2HMatch, BuildMatchFromYourSide) {
    auto pos = [](int32_t field, int32_t* x, int32_t* y) {
        *x = field * 1000;
        *y = 0;
        return field >= 1 && field <= 13;
    };
    H2HSettings s;  // defaults: both in the air, Europe, A against B
    s.altitude[0] = 8000;
    H2HMatch m = BuildH2HMatch(s, pos);
    EXPECT_EQ(m.flightFlags, 1215);
    EXPECT_EQ(m.opponentPlane, 2);
    EXPECT_EQ(m.takeOffField, 3);
    EXPECT_TRUE(m.airStart);
    EXPECT_EQ(m.startAltitude, 4000);
    EXPECT_EQ(m.start.heading, 0);  // field 3 towards field 7, due east

    s.start[0] = 1;  // you at a field: your chosen field, no air start
    s.field[0] = 5;
    m = BuildH2HMatch(s, pos);
    EXPECT_EQ(m.takeOffField, 5);
    EXPECT_FALSE(m.airStart);
}

// A theater whose fields are numbered otherwise (the sample world's side 2 has 11 to 14):
// a pair's field it lacks gives way to the first field of that side's country, and the
// two sides still start facing each other.
TEST(H2HMatch, AFieldTheTheaterLacksGivesWayToItsCountrysField) {
    auto pos = [](int32_t field, int32_t* x, int32_t* y) {
        *x = field * 1000;
        *y = 500;
        return (field >= 1 && field <= 4) || (field >= 11 && field <= 14);
    };
    auto first = [](int32_t country) { return country == 0 ? 1 : country == 1 ? 11 : -1; };
    H2HSettings s;  // A (you) against B: the pair 3 and 7; 7 is not there
    H2HMatch m = BuildH2HMatch(s, pos, first);
    EXPECT_EQ(m.takeOffField, 3);
    ASSERT_TRUE(m.airStart);
    EXPECT_EQ(m.start.heading, 0);  // towards field 11
    H2HSettings other;  // the other side: B against A, the pair 7 and 3
    other.country[0] = 1;
    other.country[1] = 0;
    const H2HMatch o = BuildH2HMatch(other, pos, first);
    EXPECT_EQ(o.takeOffField, 11);
    ASSERT_TRUE(o.airStart);
    EXPECT_EQ(o.start.heading, 1800);
    // Both measured along the same line, 1.5 x the separation apart.
    EXPECT_NEAR(o.start.x - m.start.x, 1.5 * s.separation, 2);
    // Without the country's field the match starts at the field, not in the air.
    EXPECT_FALSE(BuildH2HMatch(s, pos, [](int32_t) { return -1; }).airStart);
}

}  // namespace
