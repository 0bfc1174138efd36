// Profile files changed by seeded random sequences of writes and deletions: after every
// sequence each key reads back as the model of the file says.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>

#include "platform/base/profile.h"
#include "platform/base/text.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr int kSequences = 2000;
constexpr int kEditsPerSequence = 6;

// Names as callers spell them: any case, blanks around them.
const char* const kSections[] = {"Sound", "SOUND", " sound\t", "Keys", "keys", "A b", ";x", "[x"};
const char* const kKeys[] = {"Volume", "volume", " VOLUME ", "x", "X", "a b", "k]", "Mode"};

// Sections and keys by their trimmed lower-case names.
using Model = std::map<std::string, std::map<std::string, std::string>>;

std::string NameOf(const std::string& name) { return platform::AsciiLower(platform::Trim(name)); }

// What the reader gives for a stored value: trimmed of blanks and tabs, one pair of
// matching enclosing quotes taken off.
std::string AsRead(const std::string& value) {
    std::string v = platform::Trim(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

class Writer {
public:
    explicit Writer(uint32_t seed) : rng_(seed) {}
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    std::string Value() {
        static const std::string kChars = "ab1 \t=;[]\"'#\\\xE9";
        std::string text;
        for (int n = Pick(0, 8); n > 0; --n) text += kChars[static_cast<size_t>(Pick(0, int(kChars.size()) - 1))];
        if (Pick(0, 19) == 0) text += Pick(0, 1) ? "\n" : "\r";  // cannot be stored
        return text;
    }

    // One write or deletion, on the file and on the model.
    void Edit(const std::string& file, Model& model) {
        const std::string section = kSections[Pick(0, 7)];
        const std::string key = kKeys[Pick(0, 7)];
        switch (Pick(0, 9)) {
            case 0:
                ASSERT_TRUE(WritePrivateProfileString(section, std::nullopt, std::nullopt, file));
                model.erase(NameOf(section));
                break;
            case 1:
            case 2: {
                ASSERT_TRUE(WritePrivateProfileString(section, key, std::nullopt, file));
                auto it = model.find(NameOf(section));
                if (it != model.end()) it->second.erase(NameOf(key));
                break;
            }
            default: {
                const std::string value = Value();
                const bool storable = value.find_first_of("\r\n") == std::string::npos;
                ASSERT_EQ(WritePrivateProfileString(section, key, value, file), storable) << value;
                if (storable) model[NameOf(section)][NameOf(key)] = value;
                break;
            }
        }
    }

private:
    std::mt19937 rng_;
};

TEST(ProfileProperty, RandomWritesReadBackAsTheModelSays) {
    testsupport::TempDir dir(testsupport::MemoryTempBase());
    const std::string file = (dir.path() / "random.ini").string();
    const std::string header = "\xEF\xBB\xBF; written by hand\r\n[Sound]\r\nCard = 'two'\r\n";
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        // Every other file starts as an editor left it: a mark, a comment and a key.
        Model model;
        const bool marked = sequence % 2 == 1;
        if (marked) {
            dir.Write("random.ini", header);
            model["sound"]["card"] = "'two'";
        } else {
            std::filesystem::remove(file);
        }
        Writer writer(static_cast<uint32_t>(sequence) * 747796405u + 1u);
        for (int i = 0; i < kEditsPerSequence; ++i) writer.Edit(file, model);
        for (const char* section : kSections) {
            for (const char* key : kKeys) {
                const auto s = model.find(NameOf(section));
                const bool present = s != model.end() && s->second.count(NameOf(key));
                EXPECT_EQ(GetPrivateProfileString(section, key, "<none>", file),
                          present ? AsRead(s->second.at(NameOf(key))) : "<none>")
                    << "[" << section << "] " << key;
            }
        }
        const std::string bytes = dir.Read("random.ini");
        if (marked) {
            EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
            EXPECT_NE(bytes.find("; written by hand\r\n"), std::string::npos);
        }
        if (::testing::Test::HasFailure()) break;  // one failing sequence tells enough
    }
}

}  // namespace
