// Reading, writing and refusing QTB files.
#include <filesystem>
#include <random>

#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

using testsupport::QtbSound;

// Builds sound files in memory, writes them to a temporary directory and passes them to
// QELT_readQTB and QELT_writeQTB, then judges the result by the records and counters in the shared
// g_lib. One test pins how the fields are decoded, another the message each kind of damage gives,
// and a third damages a good file at random. The last two save edited records and compare them
// with what comes back, or make the save fail. Apart from the one test that leaves it out, Start
// must come before reading or writing.
class QtbTest : public LibraryTest {};

// ReadsEveryKindOfRecord finds these records by position and knows their sizes, so a change here
// changes its numbers. S16S, for example, holds 50 frames of 2 channels at 2 bytes each, which is
// the 200 bytes expected there.
std::vector<QtbSound> MixedFile() {
    std::vector<QtbSound> sounds;
    sounds.push_back(testsupport::Sequence("SEQ1", testsupport::TinyMidiSequence()));
    QtbSound mono8;
    mono8.name = "M8U ";
    mono8.sampleType = 0;
    mono8.rateCode = 3;
    mono8.data = std::string(100, '\x90');
    sounds.push_back(mono8);
    QtbSound stereo16;
    stereo16.name = "S16S";
    stereo16.sampleType = -3;
    stereo16.rateCode = 0;
    stereo16.pan = 10;
    stereo16.priority = 200;
    stereo16.data = testsupport::Pcm16(testsupport::Level(1234, 50, 2));
    sounds.push_back(stereo16);
    QtbSound stream;
    stream.name = "STRM";
    stream.kind = 3;
    stream.rateCode = 4;
    stream.data = testsupport::Pcm16(testsupport::Level(-99, 300));
    sounds.push_back(stream);
    sounds.push_back(testsupport::AdpcmSound("ADPC", testsupport::Level(500, 600), 1, 2));
    return sounds;
}

TEST_F(QtbTest, ReadsEveryKindOfRecord) {
    ASSERT_EQ(Start(), QELT_DIGITAL | QELT_STREAMS | QELT_ACM);
    void* file = Load(MixedFile());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(g_lib.soundCount, 5);
    const Snd* seq = g_lib.sounds[0];
    EXPECT_EQ(seq->kind, kKindSequence);
    EXPECT_EQ(seq->tempo, 100);
    EXPECT_NE(seq->data, nullptr);
    const Snd* mono8 = g_lib.sounds[1];
    EXPECT_EQ(mono8->rate, 11025u);
    EXPECT_EQ(mono8->format, 0);
    EXPECT_EQ(mono8->isSigned, 0);
    EXPECT_EQ(mono8->sizeClass, 3);  // 100 bytes: three octal digits
    const Snd* stereo = g_lib.sounds[2];
    EXPECT_EQ(stereo->rate, 44100u);
    // The sign of sampleType tells signed data from unsigned and its magnitude gives the format:
    // -3 reads back as format 3 with isSigned 1, while 0 gives format 0, unsigned.
    EXPECT_EQ(stereo->format, 3);
    EXPECT_EQ(stereo->isSigned, 1);
    EXPECT_EQ(stereo->priority, 200);
    EXPECT_EQ(stereo->pan, 10);
    EXPECT_EQ(stereo->storedSize, 200u);
    const Snd* stream = g_lib.sounds[3];
    EXPECT_EQ(stream->kind, kKindStream);
    EXPECT_EQ(stream->rate, 8000u);
    EXPECT_EQ(stream->data, nullptr);
    const Snd* adpcm = g_lib.sounds[4];
    EXPECT_EQ(adpcm->decodedSize, 1200u);
    EXPECT_EQ(adpcm->data, nullptr);  // compressed samples wait for their first play
    // Four octal digits cover sizes from 512 to 4095. The stream's 600 bytes (1130 octal) and the
    // 1200 decoded bytes of ADPC (2260 octal) both fall there.
    EXPECT_EQ(g_lib.largestSizeClass, 4u);
    // Sequence and plain samples count as cache used; the stream and compressed record do not.
    EXPECT_EQ(g_lib.cacheUsed, seq->storedSize + 100 + 200);
}

// GOOD stays loaded throughout, so a refusal that disturbed an earlier file would show in the
// counters, in the file list or when GOOD is played at the end.
TEST_F(QtbTest, BadFilesAreRefusedAndLeaveNothingBehind) {
    ASSERT_NE(Start(), 0u);
    void* good = Load({Sample("GOOD", {1, 2, 3})}, "good.qtb");
    ASSERT_NE(good, nullptr);
    const std::string valid = testsupport::BuildQtb({Sample("AAAA", {1, 2, 3}), Sample("BBBB", {4, 5})});

    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Overwrites bytes in a copy of the valid file without changing its length, so the offsets and
    // sizes that are not patched stay true.
    auto patched = [&](std::size_t at, std::string bytes) {
        std::string s = valid;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // A 4-byte tag, a 2-byte count and two 4-byte offsets put the header at byte 14. It is 19
    // bytes long with the stored size in its last four, hence the patch at firstHeader + 15, and
    // the data begins at 33.
    const std::size_t firstHeader = 4 + 2 + 8;  // the first record's header
    QtbSound sample = Sample("CCCC", {1});
    QtbSound tempo = sample;
    tempo.tempo = 5;
    QtbSound rate5 = sample;
    rate5.rateCode = 5;
    QtbSound seqPan = sample;
    seqPan.kind = 1;
    seqPan.pan = 3;
    QtbSound kind7 = sample;
    kind7.kind = 7;
    QtbSound type4 = sample;
    type4.sampleType = 4;
    QtbSound badDecoded = sample;
    badDecoded.decodedSize = 1000;  // four PCM bytes a stored byte at most
    // Pan and rate code are cleared because the pan/pitch check would otherwise refuse the record
    // before its being compressed mattered.
    QtbSound compressedSeq = seqPan;
    compressedSeq.pan = 0;
    compressedSeq.rateCode = 0;
    compressedSeq.decodedSize = 2;
    // The count is stored low byte first, so 0x00 0x02 reads as 512. Their offset table would also
    // run past this short file, so the expected message requires the limit to be tested before the
    // table's bounds.
    std::string tooMany = valid;
    tooMany[4] = 0;
    tooMany[5] = 0x02;  // 512 more
    // Patches that contain zero bytes pass an explicit length, since a plain literal would end at
    // the first zero. An offset points at a record's data and needs room for the header before it,
    // which is why 5 is refused although it lies inside the file.
    const Case cases[] = {
        {"empty", "", "not a QETB header"},
        {"wrong tag", patched(0, "QETX"), "not a QETB header"},
        {"count only", valid.substr(0, 6), "offset table beyond"},
        {"too many", tooMany, "too many sounds"},
        {"offset below a header", patched(6, std::string("\x05\0\0\0", 4)), "outside the file"},
        {"offset past the end", patched(6, std::string("\xFF\xFF\0\0", 4)), "outside the file"},
        {"record tag", patched(firstHeader, "QXLT"), "not a QELT header"},
        {"compressed tag digits", patched(firstHeader, "QZ0a"), "not a QELT header"},
        {"stored size past the end", patched(firstHeader + 15, std::string("\0\x01\0\0", 4)), "beyond the end"},
        {"truncated data", valid.substr(0, valid.size() - 1), "beyond the end"},
        {"tempo in a sample", testsupport::BuildQtb({tempo}), "SPL has tempo."},
        {"rate code 5", testsupport::BuildQtb({rate5}), "strange switch freq 5"},
        {"pan in a sequence", testsupport::BuildQtb({seqPan}), "SEQ has pan/pitch."},
        {"kind 7", testsupport::BuildQtb({kind7}), "strange switch type 7"},
        {"sample type 4", testsupport::BuildQtb({type4}), "strange sample type"},
        {"decoded size", testsupport::BuildQtb({badDecoded}), "strange decoded size"},
        {"compressed sequence", testsupport::BuildQtb({compressedSeq}), "not a sample"},
    };
    // These baselines are taken with GOOD loaded, so they include its blocks and its share of the
    // cache.
    const std::size_t blocks = memTblCount();
    const uint32_t used = g_lib.cacheUsed;
    for (const Case& c : cases) {
        // Without this, a message from an earlier case could satisfy the check of a later one.
        Log().clear();
        std::string path = dir_.Write("bad.qtb", c.bytes).string();
        EXPECT_EQ(QELT_readQTB(path.data()), nullptr) << c.what;
        EXPECT_TRUE(Logged(c.message)) << c.what << ": " << (Log().empty() ? "" : Log().back());
        EXPECT_EQ(g_lib.soundCount, 1) << c.what;
        EXPECT_EQ(g_lib.cacheUsed, used) << c.what;
        EXPECT_EQ(memTblCount(), blocks) << c.what;
        EXPECT_EQ(g_lib.files->next, nullptr) << c.what;
    }
    std::string missing = Path("missing.qtb");
    EXPECT_EQ(QELT_readQTB(missing.data()), nullptr);
    EXPECT_NE(Play("GOOD", good), 0);
}

// The file itself is valid and Start is not called, so the missing start is the reason for both
// refusals.
TEST_F(QtbTest, ReadingNeedsAStartedLibrary) {
    std::string path = dir_.Write("a.qtb", testsupport::BuildQtb({Sample("AAAA", {1})})).string();
    EXPECT_EQ(QELT_readQTB(path.data()), nullptr);
    EXPECT_EQ(QELT_writeQTB(path.data()), 0);
}

TEST_F(QtbTest, MutatedFilesNeverCrashTheReader) {
    ASSERT_NE(Start(), 0u);
    const std::string valid = testsupport::BuildQtb(MixedFile());
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(2323);
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        std::string bytes = valid;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 3) {
            case 0:
                bytes[random() % bytes.size()] = static_cast<char>(random());
                break;
            case 1:
                bytes.resize(random() % bytes.size());
                break;
            default:
                if (bytes.size() > 40) {  // the header area holds the counts and offsets
                    bytes[random() % 40] = static_cast<char>(random());
                }
                break;
            }
            // A cut can leave nothing, and the next edit would then take a remainder by zero.
            if (bytes.empty()) {
                break;
            }
        }
        std::string path = dir_.Write("fuzz.qtb", bytes).string();
        void* file = QELT_readQTB(path.data());
        // A damaged file may still be accepted. Its sounds are then played and the clock stepped,
        // so that odd sizes and rates reach the playing code as well as the reader.
        if (file != nullptr) {
            ++accepted;
            for (int i = 0; i < g_lib.soundCount; ++i) {
                Play(g_lib.sounds[i]->name, file);
            }
            clock_.Step(512);
            QELT_update();
            clock_.Step(512);
            QELT_freeQTB(file);
        }
        // Holds after both outcomes: a refused file must undo what it had loaded, and an accepted
        // one has just been freed.
        EXPECT_EQ(g_lib.soundCount, 0);
        EXPECT_EQ(g_lib.cacheUsed, 0u);
    }
    EXPECT_GT(accepted, 0);
}

TEST_F(QtbTest, WrittenFilesReadBackAfterRandomEdits) {
    ASSERT_NE(Start(), 0u);
    std::mt19937 random(77);
    // The writer needs a rate that has a code, such as 44100 for 0, 11025 for 3 or 8000 for 4;
    // others are refused, as 12345 is in the next test.
    const uint32_t rates[] = {44100, 33075, 22050, 11025, 8000};
    for (int round = 0; round < 20; ++round) {
        void* file = Load(MixedFile(), "source.qtb");
        ASSERT_NE(file, nullptr);
        // Edit the master records as the parameters would.
        for (int i = 0; i < g_lib.soundCount; ++i) {
            Snd* r = g_lib.sounds[i];
            r->priority = static_cast<uint8_t>(random());
            r->volume = static_cast<uint8_t>(random() % 128);
            // Tempo belongs to sequences, and pan and rate to the other kinds. Mixing them would
            // produce a file that the reader refuses.
            if (r->kind == kKindSequence) {
                r->tempo = static_cast<uint8_t>(random());
            } else {
                r->pan = static_cast<uint8_t>(random() % 128);
                r->rate = rates[random() % 5];
            }
            // The names in MixedFile differ from one another in at least three letters, so one
            // changed letter in each cannot make two alike.
            r->name[random() % 4] = static_cast<char>('A' + random() % 26);
        }
        std::vector<Snd> before;
        std::vector<std::string> dataBefore;
        for (int i = 0; i < g_lib.soundCount; ++i) {
            // The records are copied by value because freeing the file below ends the originals.
            before.push_back(*g_lib.sounds[i]);
        }
        std::string out = Path("written.qtb");
        ASSERT_EQ(QELT_writeQTB(out.data()), 1);
        // The first data offset is 4 x N + 25.
        const std::string written = dir_.Read("written.qtb");
        ASSERT_GE(written.size(), 10u);
        // For five sounds this is 4 x 5 + 25 = 45, which fits in the low byte of the offset.
        EXPECT_EQ(static_cast<uint8_t>(written[6]), 4 * before.size() + 25);
        // The source must go first, so that the count and the indexes below belong to the written
        // file alone.
        QELT_freeQTB(file);
        void* again = QELT_readQTB(out.data());
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(g_lib.soundCount, before.size());
        const std::string source = dir_.Read("source.qtb");
        for (std::size_t i = 0; i < before.size(); ++i) {
            const Snd* r = g_lib.sounds[i];
            const Snd& b = before[i];
            EXPECT_EQ(NameValue(r->name), NameValue(b.name));
            EXPECT_EQ(r->kind, b.kind);
            EXPECT_EQ(r->priority, b.priority);
            EXPECT_EQ(r->volume, b.volume);
            EXPECT_EQ(r->tempo, b.tempo);
            EXPECT_EQ(r->pan, b.pan);
            EXPECT_EQ(r->rate, b.rate);
            EXPECT_EQ(r->format, b.format);
            EXPECT_EQ(r->isSigned, b.isSigned);
            EXPECT_EQ(r->storedSize, b.storedSize);
            EXPECT_EQ(r->decodedSize, b.decodedSize);
            // Each side uses its own offset into its own file. Comparing file bytes also covers
            // the stream and the compressed sample, which have no data in memory after loading.
            EXPECT_EQ(written.substr(r->dataOffset, r->storedSize), source.substr(b.dataOffset, b.storedSize));
        }
        QELT_freeQTB(again);
    }
}

// The file already at the target path shows that a refused record is noticed before the old
// contents are touched.
TEST_F(QtbTest, AWriteThatFailsLeavesTheOldFile) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Sample("AAAA", {1, 2})});
    ASSERT_NE(file, nullptr);
    g_lib.sounds[0]->rate = 12345;
    dir_.Write("keep.qtb", "old");
    std::string out = Path("keep.qtb");
    EXPECT_EQ(QELT_writeQTB(out.data()), 0);
    EXPECT_TRUE(Logged("writeQTB: strange switch freq 12345"));
    EXPECT_EQ(dir_.Read("keep.qtb"), "old");
    std::string nowhere = Path("no/such/dir/x.qtb");
    // The rate is made valid again so that the second failure can come only from the path.
    g_lib.sounds[0]->rate = 22050;
    EXPECT_EQ(QELT_writeQTB(nowhere.data()), 0);
    EXPECT_TRUE(Logged("writeQTB: fopen failed. Wrong pathname?"));
}

}  // namespace
}  // namespace quelto::testing
