// The user's settings changed by seeded random sequences of setter calls: everything the
// user object holds afterwards it holds again after reading the profile file anew.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "testsupport/core_sandbox.h"

namespace {

// Each sequence starts again from a removed profile, so at most 2400 setter calls run, and no more
// than 12 act on one file.
constexpr int kSequences = 200;
constexpr int kCallsPerSequence = 12;

// Every setting the setters below change, by name, as the getters give it.
std::vector<std::pair<std::string, std::string>> Snapshot() {
    CUser& u = g_User;
    // The order is fixed because the test compares two snapshots index by index. The host version
    // stands in brackets so that the edges of values such as a single blank or a tabbed text stay
    // visible in a failure message.
    std::vector<std::pair<std::string, std::string>> values = {
        {"tooltips always", std::to_string(u.GetTooltipsAlways())},
        {"tooltips enabled", std::to_string(u.GetTooltipsEnabled())},
        {"tooltip delay", std::to_string(u.GetTooltipDelay())},
        {"host version", "[" + u.GetHostVersion() + "]"},
        {"reality", std::to_string(u.GetRealityBits())},
        {"country", std::to_string(u.GetCountry())},
        {"field", std::to_string(u.GetField())},
        {"continuous battle", std::to_string(u.GetContinuousBattle())},
        {"bombing", std::to_string(u.GetBombing())},
        {"ias", std::to_string(u.GetUseIAS())},
        {"tracers", std::to_string(u.GetTracers())},
        {"artificial horizon", std::to_string(u.GetArtHorz())},
        {"ping flash", std::to_string(u.GetPingFlash())},
        {"long names", std::to_string(u.GetShowLongNames())},
        {"sector labels", std::to_string(u.GetShowSectorLabels())},
        {"safe mode", std::to_string(u.GetSafeMode())},
        {"art cache", std::to_string(u.GetArtCacheMode())},
        {"min fps", std::to_string(u.GetMinFPS())},
        {"gunsight", std::to_string(u.GetGunsightType())},
        {"tracking", std::to_string(u.GetTrackingType())},
        // A load always offers the forward view (bit 0), whatever the set held before.
        {"views", std::to_string(u.GetViews() | 1)},
        {"view cache", std::to_string(u.GetViewCache())},
    };
    // Countries count from 1, sight colours and details from 0. Caller also draws numbers just
    // outside these ranges, and the snapshot then shows whether such a call disturbed a real
    // entry.
    for (int c = 1; c <= 3; ++c) {
        values.push_back({"country colour " + std::to_string(c), std::to_string(u.GetCountryColor(c))});
    }
    for (int c = 0; c < 3; ++c) {
        values.push_back({"sight colour " + std::to_string(c), std::to_string(u.GetSightColor(c))});
    }
    for (int i = 0; i < 5; ++i) {
        values.push_back({"detail " + std::to_string(i), std::to_string(u.GetDetailMask(i))});
    }
    return values;
}

// Makes one random setter call at a time, with rng_ as its only state. A seed repeats its calls
// under the same compiler and standard library only: the distribution's method and the order in
// which two drawing arguments are evaluated are not fixed by the language.
class Caller {
public:
    explicit Caller(uint32_t seed) : rng_(seed) {}
    // Both ends are included, and low must not exceed high.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    // Mostly sensible values, sometimes ones a setter should refuse or clamp.
    int Value(int low, int high) { return Pick(0, 4) == 0 ? Pick(-70000, 70000) : Pick(low, high); }
    // The texts carry blanks, tabs, quotes and an equals sign, which reading a profile line could
    // strip or split. Pick(0, 8) matches the nine entries and must change with them.
    std::string Version() {
        static const char* const kVersions[] = {"2.07", " 2.07 ", "\"2.07\"", "'x'", "\t1\t",
                                                " ",    "\"",     "2.07 beta",  "a=b"};
        return kVersions[Pick(0, 8)];
    }

    // Results are ignored on purpose: a setter may refuse or clamp, as long as the object and the
    // file agree afterwards.
    void Call() {
        CUser& u = g_User;
        switch (Pick(0, 20)) {
            case 0: u.SetTooltipsAlways(Value(0, 1)); break;
            case 1: u.SetTooltipsEnabled(Value(0, 1)); break;
            case 2: u.SetTooltipDelay(Value(0, 10)); break;
            // Countries 0 and 4 and colours outside 1 to 14 are refused, so such a call must
            // change neither the held value nor the file.
            case 3: u.SetCountryColor(Pick(0, 4), Value(1, 14)); break;
            case 4: u.SetHostVersion(Version()); break;
            case 5: u.SetReality(Value(0, 2)); break;
            // The cast wraps before the setter sees the value: 70000 arrives as 70000 - 65536 =
            // 4464.
            case 6: u.SetCountry(static_cast<int16_t>(Value(1, 3))); break;
            case 7: u.SetField(static_cast<int16_t>(Value(0, 90))); break;
            case 8: u.SetContinuousBattle(Value(0, 1)); break;
            case 9: u.SetBombing(static_cast<int16_t>(Value(0, 3))); break;
            case 10: u.SetUseIAS(Value(0, 1)); break;
            case 11: u.SetTracers(Value(0, 1)); break;
            case 12:
                // Four setters share this case, so each comes up about once in 84 calls instead of
                // once in 21.
                switch (Pick(0, 3)) {
                    case 0: u.SetArtHorz(Value(0, 1)); break;
                    case 1: u.SetPingFlash(Value(0, 1)); break;
                    case 2: u.SetShowLongNames(Value(0, 1)); break;
                    default: u.SetShowSectorLabels(Value(0, 1)); break;
                }
                break;
            case 13: u.SetArtCacheMode(static_cast<int16_t>(Value(0, 3))); break;
            case 14: u.SetMinFPS(static_cast<int16_t>(Value(0, 30))); break;
            case 15: u.SetGunsightType(static_cast<int16_t>(Value(0, 7))); break;
            case 16: u.SetSightColor(Pick(-1, 3), Value(0, 255)); break;
            case 17: u.SetTrackingType(static_cast<int16_t>(Value(0, 3))); break;
            // Half of the draws stay mostly within the two low bits, the other half are full
            // 32-bit patterns, negative ones included.
            case 18: u.SetViews(Pick(0, 1) ? Value(0, 3) : static_cast<int32_t>(rng_())); break;
            case 19: u.SetDetailMask(static_cast<int32_t>(rng_()), Pick(-1, 5)); break;
            default: u.SetViewCache(Value(1, 12)); break;
        }
    }

private:
    std::mt19937 rng_;
};

TEST(UserProperty, SettingsReadBackAfterRandomSetterCalls) {
    testsupport::CoreSandbox box(testsupport::MemoryTempBase());
    ASSERT_EQ(g_System.InitDirectories(), 1);
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        // Without this the first load would pick up the previous sequence's settings. A file that
        // does not exist is no error for remove.
        std::filesystem::remove(box.WindowsHost() + "/SKYREN3D.INI");
        g_User = CUser();
        g_User.LoadSettings();
        // An odd multiplier maps different sequence numbers to different 32-bit seeds: 0 gives 3,
        // 1 gives 2891336456.
        Caller caller(static_cast<uint32_t>(sequence) * 2891336453u + 3u);
        for (int i = 0; i < kCallsPerSequence; ++i) caller.Call();
        const auto held = Snapshot();
        // The object is replaced before reading, so a value that a setter kept in memory but did
        // not write shows up as a difference.
        g_User = CUser();
        g_User.LoadSettings();
        const auto read = Snapshot();
        // Stops here on unequal sizes, since the loop below indexes both lists by the first one's
        // size.
        ASSERT_EQ(held.size(), read.size());
        for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(read[i].second, held[i].second) << held[i].first;
        if (::testing::Test::HasFailure()) break;  // one failing sequence tells enough
    }
}

}  // namespace
