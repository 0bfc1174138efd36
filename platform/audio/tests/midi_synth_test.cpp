// The synthesizer's refusals: files that are not sound fonts.
#include <gtest/gtest.h>

#include "platform/audio/midi_synth.h"

namespace audio {
namespace {

// Checks that IsSoundFont and Open accept an installed sound font and refuse both a missing path
// and a file of another kind. The accepting checks need the font at this path.
constexpr char kPackagedFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// This file exists but holds source text, so its refusal cannot come from a failed open.
const std::string kNotAFont = std::string(SKYREN_SOURCE_DIR) + "/platform/audio/midi_synth.h";

TEST(MidiSynth, OnlyASoundFontIsOne) {
    EXPECT_TRUE(MidiSynth::IsSoundFont(kPackagedFont));
    EXPECT_FALSE(MidiSynth::IsSoundFont("/nonexistent/none.sf2"));
    EXPECT_FALSE(MidiSynth::IsSoundFont(kNotAFont));
}

TEST(MidiSynth, OpeningWithoutItsSoundFontFailsForTheSoundFont) {
    for (const std::string& path : {std::string("/nonexistent/none.sf2"), kNotAFont}) {
        MidiSynthError error = MidiSynthError::kNone;
        EXPECT_EQ(MidiSynth::Open(MidiSynthSettings{}, path, &error), nullptr) << path;
        EXPECT_EQ(error, MidiSynthError::kSoundFont) << path;
    }
    // Starts as another error, so kNone must come from Open.
    MidiSynthError error = MidiSynthError::kSettings;
    EXPECT_NE(MidiSynth::Open(MidiSynthSettings{}, kPackagedFont, &error), nullptr);
    EXPECT_EQ(error, MidiSynthError::kNone);
}

}  // namespace
}  // namespace audio
