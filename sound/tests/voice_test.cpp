// Network voice: the reduction to 7350 Hz, capture buffers to packets, packets through the
// codec into the output ring, and the ring played through slot 15.
#include <cmath>
#include <cstring>

#include "platform/voice/codec.h"
#include "sound/queues.h"
#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// Stands in for the caller's own list of filled buffers. CaptureFeed and QELT_SpeechInStop add to
// it through Notice.
std::vector<QELT_CaptureBuffer*>& Announced() {
    static std::vector<QELT_CaptureBuffer*> list;
    return list;
}
void Notice(QELT_CaptureBuffer* b) { Announced().push_back(b); }
// Reports success without opening a device, so samples arrive only through CaptureFeed, on the
// test's own thread.
int FakeCapture(int, int) { return 1; }

TEST(VoiceReduce, EveryCaptureRateComesDownTo7350) {
    const int16_t in[12] = {10, 20, 30, 40, -50, 60, 70, 80, 90, 100, 110, 120};
    int16_t out[12] = {};
    // 8000 Hz is taken as it is.
    ASSERT_EQ(ReduceTo7350(in, 12, 8000, out, 12), 12);
    EXPECT_EQ(std::vector<int16_t>(out, out + 12), std::vector<int16_t>(in, in + 12));
    // The other rates give two samples for three at 11025 Hz, one for three at 22050 and one
    // for six at 44100.
    const std::pair<int, int> counts[] = {{11025, 8}, {22050, 4}, {44100, 2}};
    for (const auto& [rate, count] : counts) {
        // With 12 samples in: 12 / 3 * 2 = 8, 12 / 3 = 4 and 12 / 6 = 2.
        EXPECT_EQ(ReduceTo7350(in, 12, rate, out, 12), count) << rate;
    }
    // A rate outside the four supported ones gives -1, not an empty result.
    EXPECT_EQ(ReduceTo7350(in, 12, 16000, out, 4), -1);
    EXPECT_EQ(ReduceTo7350(in, 12, 11025, out, 3), 2);  // whole pairs only
    // Tones the codec's rate cannot carry are filtered out rather than folded back into the
    // speech band; speech itself passes.
    struct Case {
        int rate;
        double hz;
        double leastRatio, mostRatio;
    };
    // 7350 Hz carries tones up to 3675 Hz. Unfiltered, 5000 Hz would come back at 2350 Hz and 6000
    // Hz at 1350 Hz, in the middle of speech.
    const Case tones[] = {{11025, 5000, 0, 0.01}, {22050, 5000, 0, 0.01}, {44100, 6000, 0, 0.01},
                          {11025, 800, 0.95, 1.02}, {22050, 800, 0.95, 1.02}, {44100, 800, 0.95, 1.02}};
    for (const Case& c : tones) {
        // A fifth of a second, which makes about 1470 samples after the reduction.
        std::vector<int16_t> tone(static_cast<std::size_t>(c.rate / 5));
        for (std::size_t i = 0; i < tone.size(); ++i) {
            tone[i] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * c.hz * i / c.rate)));
        }
        std::vector<int16_t> reduced(7350 / 5 + 8);
        const int n = ReduceTo7350(tone.data(), static_cast<uint32_t>(tone.size()), c.rate, reduced.data(),
                                   static_cast<uint32_t>(reduced.size()));
        ASSERT_GT(n, 100);
        double sum = 0;
        // Twenty samples at each end are left out, where the filter reaches beyond the tone.
        for (int i = 20; i < n - 20; ++i) {
            sum += double(reduced[i]) * reduced[i];
        }
        // Measured against the root mean square of the input sine, 10000 / sqrt(2), or about 7071;
        // 1 means unchanged.
        const double ratio = std::sqrt(sum / (n - 40)) / (10000 / std::sqrt(2.0));
        EXPECT_GE(ratio, c.leastRatio) << c.hz << " Hz at " << c.rate;
        EXPECT_LE(ratio, c.mostRatio) << c.hz << " Hz at " << c.rate;
    }
    // A capture buffer at each rate reduces to one frame; at 11025 Hz the buffer holds 220.5
    // samples' worth, so the frame's last sample stays zero.
    for (int rate : {8000, 11025, 22050, 44100}) {
        const uint32_t bytes = CaptureBufferSize(rate, voice::kFrameBytes);
        std::vector<int16_t> buffer(bytes / 2), frame(voice::kFrameSamples + 8);
        // A frame is 147 samples. At 11025 Hz the buffer has 441 bytes, which is 220 whole
        // samples, 73 triples and so 146 out.
        EXPECT_EQ(ReduceTo7350(buffer.data(), bytes / 2, rate, frame.data(), frame.size()),
                  voice::kFrameSamples - (rate == 11025 ? 1 : 0))
            << rate;
    }
    EXPECT_EQ(CaptureBufferSize(22050, voice::kFrameBytes), 3u * voice::kFrameBytes);
    EXPECT_EQ(CaptureBufferSize(12000, voice::kFrameBytes), 0u);
}

// Runs capture and playback in one process: CaptureFeed fills buffers, Notice collects them,
// QELT_SpeechInData turns them into packets, and the tests give those packets to
// QELT_SpeechOutData.
class VoiceTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        Announced().clear();
        // Set before Start, so that no real device is opened.
        SetCaptureOpener(FakeCapture);
        SetCaptureCloser(nullptr);
        // The notice function travels as an integer; voice.cpp casts it back to a function taking
        // a QELT_CaptureBuffer pointer.
        g_lib.voiceWindow = reinterpret_cast<intptr_t>(&Notice);
        ASSERT_EQ(Start(0, 0x53), 0x53u);
    }
    void TearDown() override {
        LibraryTest::TearDown();
        g_lib.voiceWindow = 0;
        // The opener and closer are global, so the real ones are put back for later tests.
        UseSdlCapture();
    }
    // Captures `frames` capture buffers of a 22050 Hz tone and returns their packets.
    std::vector<SpeechPacket*> Talk(int buffers, double amplitude = 8000) {
        std::vector<SpeechPacket*> packets;
        // Exactly one capture buffer, 441 samples or 20 ms, so each feed announces one buffer.
        const uint32_t samples = CaptureBufferSize(22050, voice::kFrameBytes) / 2;
        for (int b = 0; b < buffers; ++b) {
            std::vector<int16_t> pcm(samples);
            for (uint32_t i = 0; i < samples; ++i) {
                // The phase runs on across buffers and calls. Restarting it would put a click at
                // every frame border.
                pcm[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * 300.0 * (phase_++) / 22050));
            }
            CaptureFeed(pcm.data(), samples * 2);
            for (QELT_CaptureBuffer* buffer : Announced()) {
                // Also queues the buffer again, so the next feed finds room.
                SpeechPacket* p = QELT_SpeechInData(0, buffer, 3);
                EXPECT_NE(p, nullptr);
                packets.push_back(p);
            }
            // The buffers are back with the library; a second pass over them would code them
            // twice.
            Announced().clear();
        }
        return packets;
    }
    // Needs at least one sample, because it divides by the size.
    static double Rms(const std::vector<int16_t>& v) {
        double e = 0;
        for (int16_t s : v) {
            e += double(s) * s;
        }
        return std::sqrt(e / v.size());
    }
    long phase_ = 0;
};

TEST_F(VoiceTest, SpeechTravelsThroughTheCodecAndPlaysFromSlot15) {
    EXPECT_EQ(QELT_g_SPLary.flags[15] & kSlotReserved, kSlotReserved);
    SpeechPacket* first = QELT_SpeechInStart(nullptr, 0, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->flags, QELT_VOICE_FIRST);
    std::vector<SpeechPacket*> packets = Talk(40);
    ASSERT_EQ(packets.size(), 40u);
    EXPECT_EQ(packets[0]->channel, 3);
    EXPECT_EQ(packets[0]->flags, QELT_VOICE_CONTINUED);
    EXPECT_GT(packets[0]->dataLength, 0);

    const long sig = QELT_SpeechOutData(first);
    ASSERT_NE(sig, 0);
    // Slot 15 above table 3. The stamp higher up is left out of the comparison, as it depends on
    // earlier codes.
    EXPECT_EQ(sig & 0xFFFF, 0x0F03);
    EXPECT_EQ(QELT_SpeechOutData(packets[0]), sig);
    EXPECT_EQ(Rms(Left(441)), 0);  // one chunk decoded: nothing plays yet
    // The second chunk loads both mixer buffers and so starts the sound.
    EXPECT_EQ(QELT_SpeechOutData(packets[1]), sig);
    double heard = 0;
    // Packets arrive as fast as they play: one per 20 ms.
    for (size_t i = 2; i < packets.size(); ++i) {
        EXPECT_EQ(QELT_SpeechOutData(packets[i]), sig);
        const auto out = Left(441);
        // The first packets are left out while the codec settles. Packets 21 to 39 are averaged,
        // which are the 19 counted below.
        if (i > 20) {
            heard += Rms(out);
        }
        QELT_update();
    }
    heard /= packets.size() - 21;
    // The sine's own level is about 5657; the wide margin allows for a lossy codec.
    EXPECT_NEAR(heard, 8000 / std::sqrt(2.0), 2000);
    for (SpeechPacket* p : packets) {
        EXPECT_EQ(QELT_SpeechInCleanupPacket(p), 1);
    }
    EXPECT_EQ(QELT_SpeechInCleanupPacket(first), 1);
    EXPECT_EQ(QELT_SpeechInCleanupPacket(nullptr), 0);
    // Three buffers are still queued and are announced now. Each becomes a packet that has to be
    // cleaned up as well.
    QELT_SpeechInStop(nullptr, 0);
    for (QELT_CaptureBuffer* b : Announced()) {
        QELT_SpeechInCleanupPacket(QELT_SpeechInData(0, b, 3));
    }
}

TEST_F(VoiceTest, TheRingHoldsTheDecodedSamplesUntouched) {
    SpeechPacket* first = QELT_SpeechInStart(nullptr, 0, 1);
    // A loud tone gives decoded samples with 0xFF bytes in them.
    std::vector<SpeechPacket*> packets = Talk(3, 20000);
    ASSERT_EQ(QELT_SpeechOutData(first) != 0, true);
    // Decoding depends on what came before. The first packet has just reset the library's decoder,
    // so this new one starts from the same state and gives the same samples.
    voice::Decoder reference;
    std::vector<int16_t> expected(voice::kFrameSamples * 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(reference.Decode(packets[i]->data, packets[i]->dataLength, expected.data() + i * voice::kFrameSamples,
                                   voice::kFrameSamples),
                  voice::kFrameSamples);
        ASSERT_NE(QELT_SpeechOutData(packets[i]), 0);
    }
    // The ring was reset to offset 0, so the three frames lie in its first three chunks.
    EXPECT_EQ(std::memcmp(VoiceRing(), expected.data(), expected.size() * 2), 0);
    int ffBytes = 0;
    for (size_t i = 0; i < expected.size() * 2; ++i) {
        ffBytes += VoiceRing()[i] == 0xFF;
    }
    // Makes sure the comparison met such bytes; without them it would prove nothing about how they
    // are treated.
    EXPECT_GT(ffBytes, 0);
    for (SpeechPacket* p : packets) {
        QELT_SpeechInCleanupPacket(p);
    }
    QELT_SpeechInCleanupPacket(first);
}

TEST_F(VoiceTest, SignaturesAndRestartsOfTheOutputStream) {
    SpeechPacket* first = QELT_SpeechInStart(nullptr, 0, 1);
    std::vector<SpeechPacket*> packets = Talk(4);
    const long sig = QELT_SpeechOutData(first);
    for (SpeechPacket* p : packets) {
        QELT_SpeechOutData(p);
    }
    // Sent in the middle of a spurt, without a stop before it.
    const long again = QELT_SpeechOutData(first);  // a new spurt restarts under a new signature
    ASSERT_NE(again, 0);
    EXPECT_NE(again, sig);
    // The same packets can be decoded again, because the restart reset the decoder.
    for (SpeechPacket* p : packets) {
        QELT_SpeechOutData(p);
    }
    EXPECT_EQ(QELT_SpeechOutStop(sig), 0);
    EXPECT_TRUE(Logged("SpeechOutStop: Non-matching sig."));
    // The refused stop must leave the new spurt playing.
    EXPECT_GT(Rms(Left(441)), 100);
    EXPECT_EQ(QELT_SpeechOutStop(again), 1);
    EXPECT_EQ(Rms(Left(441)), 0);
    for (SpeechPacket* p : packets) {
        QELT_SpeechInCleanupPacket(p);
    }
    QELT_SpeechInCleanupPacket(first);
}

TEST_F(VoiceTest, StopHandsBackEveryBufferAndOnlyTheLastCarriesTheTail) {
    SpeechPacket* first = QELT_SpeechInStart(nullptr, 0, 2);
    // Half a buffer: the first of the three queued buffers is partly filled.
    std::vector<int16_t> pcm(CaptureBufferSize(22050, voice::kFrameBytes) / 4, 1000);
    CaptureFeed(pcm.data(), pcm.size() * 2);
    // 440 of 882 bytes are filled, so no notice is due yet.
    ASSERT_TRUE(Announced().empty());
    char tail[] = "tail";
    EXPECT_EQ(QELT_SpeechInStop(tail, 4), 0);
    // The partly filled buffer and the two empty ones all come back.
    ASSERT_EQ(Announced().size(), 3u);
    std::vector<SpeechPacket*> packets;
    // The library counts its queued buffers down from three; the packet that brings the count to
    // zero is the last.
    for (QELT_CaptureBuffer* b : Announced()) {
        packets.push_back(QELT_SpeechInData(0, b, 2));
        ASSERT_NE(packets.back(), nullptr);
    }
    // Cleared before the packets are read, so a packet that pointed at the caller's memory would
    // show zeros.
    std::memset(tail, 0, sizeof tail);  // the library kept its own copy
    for (size_t i = 0; i < packets.size(); ++i) {
        const bool last = i + 1 == packets.size();
        EXPECT_EQ((packets[i]->flags & QELT_VOICE_LAST) != 0, last) << i;
        EXPECT_EQ(packets[i]->tailLength, last ? 4 : 0) << i;
        if (last) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(packets[i]->tail), 4), "tail");
        }
        QELT_SpeechInCleanupPacket(packets[i]);
    }
    QELT_SpeechInCleanupPacket(first);
}

TEST_F(LibraryTest, VoiceRefusesWithoutSpeech) {
    ASSERT_NE(Start(), 0u);
    // Speech is checked before the packet, so even a null one logs that speech is off.
    EXPECT_EQ(QELT_SpeechOutData(nullptr), 0);
    EXPECT_TRUE(Logged("SpeechOutData: Speech disabled."));
    EXPECT_EQ(QELT_SpeechInStart(nullptr, 0, 0), nullptr);
}

}  // namespace
}  // namespace quelto::testing
