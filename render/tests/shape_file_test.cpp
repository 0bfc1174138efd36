// The shape container: head checks, scrambling, the chunk walk and the file-level reader.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "render/shape_file.h"
#include "render/tests/shape_fixture.h"

namespace {

using namespace testsupport;
using shape_test::SupportDir;

// The reader looks a shape up by its number alone and the directory argument is not used, so the
// shape must already have been written through the fixture. The 4 is the kind; passing 0 instead
// takes the kind from the file's version.
std::unique_ptr<ShapeFileHead> Read(const SupportDir&, int32_t number, int32_t* error) {
    return ReadShapeFileNumber(number, 4, error);
}

TEST(ShapeFile, ScrambleTwiceIsTheIdentityAndShortBodiesAreUnchanged) {
    std::mt19937 rng(7);
    // The lengths fall on both sides of the four-byte minimum and include 5 and 1001, which are no
    // multiple of four, so the bytes left over at the end must survive the round trip too.
    for (int32_t n : {0, 1, 3, 4, 5, 64, 1001}) {
        std::vector<uint8_t> body(static_cast<size_t>(n), 0);
        for (auto& b : body) b = uint8_t(rng());
        std::vector<uint8_t> copy = body;
        ScrambleShapeData(body.data(), n, 2045);
        // Bodies of 0, 1 and 3 bytes are too short to scramble and stay as they are; from 4 bytes
        // on the data must really change, or the round trip below would prove nothing.
        if (n >= 4) EXPECT_NE(body, copy) << n;
        else EXPECT_EQ(body, copy) << n;
        ScrambleShapeData(body.data(), n, 2045);
        EXPECT_EQ(body, copy) << n;
    }
    // A different number does not restore it.
    std::vector<uint8_t> body(32, 0x11), copy = body;
    // The number works as the key: a body scrambled with 1 comes back only through a second pass
    // with 1, so a shape file stored under another number can't be read.
    ScrambleShapeData(body.data(), 32, 1);
    ScrambleShapeData(body.data(), 32, 2);
    EXPECT_NE(body, copy);
}

TEST(ShapeFile, DataPreparationScramblesInPlace) {
    SupportDir dir;
    // A plain container (head and unscrambled body), then prepared with its number.
    const std::string body = BsfBody(shape_test::Cube());
    // BsfContainer scrambles the body with the number it is given. To get a plain file the test
    // cuts off the 12 head bytes and scrambles the rest once more, which undoes it. The head
    // itself is never scrambled.
    std::string plain = BsfContainer(body, 1030);
    std::string copy = plain.substr(12);
    ScrambleShapeData(reinterpret_cast<uint8_t*>(copy.data()), int32_t(copy.size()), 1030);
    plain = plain.substr(0, 12) + copy;  // now unscrambled
    dir.Write("1030.bsf", plain);
    const std::string path = dir.dir().str() + "/1030.bsf";
    // CryptShapeFile reports on standard output. The capture has to start before the call and ends
    // when the text is fetched, so each call below needs a pair of its own.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(CryptShapeFile(path, 1030));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Crypted " + path + "\n");
    int32_t error = 0;
    // The reader unscrambles with the number of the file, so this succeeds only if the file was
    // prepared in place with the same 1030.
    EXPECT_NE(ReadShapeFileNumber(1030, 4, &error), nullptr);
    // A file of 12 bytes is written back unchanged; a missing one is reported.
    dir.Write("1031.bsf", std::string("FORM\x04\0\0\0BROZ", 12));
    // Twelve bytes are a head without a body: the length word 4 counts just the form tag after it.
    // The call still returns true, although it prints that the file is too small.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(CryptShapeFile(dir.dir().str() + "/1031.bsf", 1031));
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 11), "Too small!\n");
    EXPECT_EQ(dir.Read("1031.bsf"), std::string("FORM\x04\0\0\0BROZ", 12));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CryptShapeFile(dir.dir().str() + "/none.bsf", 1));
    // Just the first 24 characters of the message are compared, so the rest of its wording is left
    // open.
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 24), "Unable to open shape fil");
    dir.Write("empty.bsf", "");
    testing::internal::CaptureStdout();
    // An empty file counts as a failure, unlike the 12-byte one, and the message gives its size of
    // 0.
    EXPECT_FALSE(CryptShapeFile(dir.dir().str() + "/empty.bsf", 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to allocate buffer (0)\n");
}

// Each case breaks one property of the head and expects the code for that check. The order of the
// checks matters: a file reaches the form check only after its length has matched.
TEST(ShapeFile, ContainerHeadErrors) {
    SupportDir dir;
    const std::string good = BsfFile(shape_test::Cube(), 5);
    struct Case {
        const char* name;
        std::string bytes;
        int32_t code;
    };
    std::string shortLength = good, longLength = good, badForm = good;
    // Byte 4 is the low byte of the little-endian length word. Should it wrap from 0 to 255 or
    // back, the length is still wrong, so the case holds whatever the size of the cube.
    shortLength[4] = char(uint8_t(shortLength[4]) - 1);
    longLength[4] = char(uint8_t(longLength[4]) + 1);
    // Bytes 8 to 11 hold the form tag, so this spoils its first letter and leaves the length
    // correct.
    badForm[8] = 'X';
    // For "form missing" the length word says 2 and two bytes do follow, so the length check
    // passes and it is the read of the four-byte tag that fails. The 6 bytes of "head only" end
    // inside the length word.
    const Case cases[] = {{"empty", "", kContainerHead},
                          {"head only", good.substr(0, 6), kContainerHead},
                          {"length one short", shortLength, kContainerLength},
                          {"length one long", longLength, kContainerLength},
                          {"form missing", std::string("FORM\x02\0\0\0ZO", 10), kContainerFormRead},
                          {"form wrong", badForm, kContainerForm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("5.bsf", c.bytes);
        int32_t len = -1;
        EXPECT_EQ(OpenShapeContainer("5.bsf", &len), nullptr);
        EXPECT_EQ(g_ShapeContainerError, c.code);
    }
    // A missing file leaves the code as it was.
    g_ShapeContainerError = 77;
    // The length pointer may be null when the caller does not want the size.
    EXPECT_EQ(OpenShapeContainer("6.bsf", nullptr), nullptr);
    EXPECT_EQ(g_ShapeContainerError, 77);
    dir.Write("5.bsf", good);
    int32_t len = 0;
    ASSERT_NE(OpenShapeContainer("5.bsf", &len), nullptr);
    // A successful open clears the 77 left from before, so the code tells something about a file
    // only if that file existed.
    EXPECT_EQ(g_ShapeContainerError, 0);
    // The length handed back is that of the body alone, without the 12 bytes of the head.
    EXPECT_EQ(len, int32_t(good.size() - 12));
    CloseShapeContainer();
}

// The walk is a null return in three situations: the end of the body, damage, and no open
// container. ShapeContainerDamaged separates the first two.
TEST(ShapeFile, ChunkWalkEndsCleanlyAndStopsAtTruncatedChunks) {
    SupportDir dir;
    const std::string body = BsfSinf(1, 0, 0) + BsfChunk("XTRA", "abc");
    dir.Write("7.bsf", BsfContainer(body, 7));
    int32_t len = 0;
    uint8_t* b = OpenShapeContainer("7.bsf", &len);
    ASSERT_NE(b, nullptr);
    // OpenShapeContainer returns the body still scrambled. NextShapeChunk walks that same buffer,
    // so it must be unscrambled in place before the first chunk is asked for.
    ScrambleShapeData(b, len, 7);
    ShapeChunkHead h;
    ASSERT_NE(NextShapeChunk(&h), nullptr);
    EXPECT_EQ(h.tag, kTagSINF);
    const uint8_t* d = NextShapeChunk(&h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(h.tag, ShapeTag("XTRA"));
    // The payload has an odd length of 3 bytes and ends exactly with the body, so the next call
    // finds a proper end and not a fragment.
    EXPECT_EQ(std::memcmp(d, "abc", 3), 0);
    EXPECT_EQ(NextShapeChunk(&h), nullptr);
    EXPECT_FALSE(ShapeContainerDamaged());
    CloseShapeContainer();
    // After the close the walk has no body left and returns null instead of going on in the old
    // buffer.
    EXPECT_EQ(NextShapeChunk(&h), nullptr);

    // A chunk whose length runs past the body, and a fragment shorter than a head.
    for (const std::string& bad : {BsfSinf(1, 0, 0).substr(0, 14), BsfSinf(1, 0, 0) + "xyz"}) {
        // A SINF chunk is 8 bytes of head and 12 of data, so cutting it to 14 leaves 6 of the 12.
        // The second body ends in 3 bytes, too few for a head. BsfContainer gives both a matching
        // container length, so opening succeeds and the walk has to find the damage.
        dir.Write("7.bsf", BsfContainer(bad, 7));
        b = OpenShapeContainer("7.bsf", &len);
        ASSERT_NE(b, nullptr);
        ScrambleShapeData(b, len, 7);
        while (NextShapeChunk(&h)) {
        }
        EXPECT_TRUE(ShapeContainerDamaged());
        CloseShapeContainer();
        int32_t error = 0;
        EXPECT_EQ(ReadShapeFileNumber(7, 4, &error), nullptr);
        // The file-level reader has no code of its own for a damaged walk and reports it as a bad
        // face.
        EXPECT_EQ(error, kShapeErrBadFace);
    }
}

TEST(ShapeFile, ReadsACubeWithItsPointsFacesAndOrder) {
    SupportDir dir;
    BsfShape cube = shape_test::Cube(40, 0x30);
    // An octant lists face indices in drawing order. Writing 5 before 4 shows that the reader
    // keeps the order given and does not sort.
    cube.parts[0].octants[3] = {5, 4};
    cube.parts[0].partWord = 9;
    // The value does not fit in 16 bits, so it comes back right only if the whole 32-bit field is
    // read with its sign.
    cube.parts[0].partValue = -70000;
    dir.WriteShape(1010, cube);
    int32_t error = -1;
    auto head = Read(dir, 1010, &error);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(head->levelCount, 1);
    ASSERT_NE(head->parts[0], nullptr);
    const ShapeFilePart& p = *head->parts[0];
    EXPECT_EQ(p.pointCount, 8);
    EXPECT_EQ(p.faceCount, 6);
    EXPECT_EQ(p.points[7].x, 40);
    EXPECT_EQ(p.points[0].z, -40);
    EXPECT_EQ(p.faces[5].indices, (std::vector<int16_t>{4, 6, 7, 5}));
    EXPECT_EQ(p.faces[5].normal[2], 1024);
    ASSERT_EQ(p.octants[3].size(), 2u);
    // Octant entries are pointers into the part's own face vector, so that vector must not grow or
    // be reallocated once they are set.
    EXPECT_EQ(p.octants[3][0], &p.faces[5]);
    EXPECT_EQ(p.partWord, 9);
    EXPECT_EQ(p.partValue, -70000);
}

TEST(ShapeFile, VersionsTextureIdsAndLongForms) {
    SupportDir dir;
    // Versions 4 and 5 are the ones accepted; 3 and 6 lie just outside on either side and must
    // give the version error.
    for (int16_t version : {4, 5, 6, 3}) {
        SCOPED_TRACE(version);
        BsfShape s = shape_test::Cube();
        s.version = version;
        s.parts[0].faces[0].textureId = 321;
        // Long points come with long normals: 100000 and -70000 both lie beyond 16 bits, and each
        // must come back whole.
        s.parts[0].longPoints = true;
        s.parts[0].points[1].x = 100000;
        s.parts[0].faces[0].normal[0] = -70000;
        dir.WriteShape(1011, s);
        int32_t error = 0;
        auto head = Read(dir, 1011, &error);
        if (version == 4 || version == 5) {
            ASSERT_NE(head, nullptr);
            const ShapeFilePart& p = *head->parts[0];
            // A texture id is kept for version 5 only; the same 321 in a version 4 shape reads as
            // 0.
            EXPECT_EQ(p.faces[0].textureId, version == 5 ? 321 : 0);
            EXPECT_EQ(p.points[1].x, 100000);
            EXPECT_EQ(p.faces[0].normal[0], -70000);
            EXPECT_EQ(p.faces[1].colour, 0x30);
        } else {
            EXPECT_EQ(head, nullptr);
            EXPECT_EQ(error, kShapeErrVersion);
        }
    }
}

TEST(ShapeFile, ExtraSinfIsIgnoredAndFurtherFacesFail) {
    SupportDir dir;
    BsfShape cube = shape_test::Cube();
    std::string body = BsfBody(cube);
    // A second SINF for a one-level shape is ignored; the extra FACT then lands on the
    // cube's part, whose six faces are read already.
    dir.Write("1012.bsf", BsfContainer(body + BsfSinf(3, 1, 0), 1012));
    int32_t error = 0;
    auto head = Read(dir, 1012, &error);
    ASSERT_NE(head, nullptr);
    // The number of parts follows the level count in the shape head, not the number of SINF
    // chunks.
    EXPECT_EQ(head->parts.size(), 1u);
    BsfFace extra{{0, 1, 2}, 1};
    dir.Write("1012.bsf", BsfContainer(body + BsfSinf(3, 1, 0) + BsfFact(extra, false, false), 1012));
    EXPECT_EQ(Read(dir, 1012, &error), nullptr);
    EXPECT_EQ(error, kShapeErrBadFace);
}

TEST(ShapeFile, AttachedFaceIsNotCountedAsAPartFace) {
    SupportDir dir;
    dir.WriteShape(1013, shape_test::WedgeWithAttachedFace());
    int32_t error = 0;
    auto head = Read(dir, 1013, &error);
    ASSERT_NE(head, nullptr) << error;
    const ShapeFilePart& p = *head->parts[0];
    ASSERT_EQ(p.faceCount, 4);
    EXPECT_EQ(p.faces[1].colour, 0x21);
    ASSERT_NE(p.faces[1].attached, nullptr);
    EXPECT_EQ(p.faces[1].attached->colour, 0x99);
    // The next face still has index 2, so the attached one, reachable only through its owner's
    // pointer, takes no index. Octants and hints, which name faces by index, depend on this.
    EXPECT_EQ(p.faces[2].colour, 0x22);
    EXPECT_EQ(p.faces[3].colour, 0x23);
}

TEST(ShapeFile, IndicesAndLengthsOutsideTheDataFail) {
    SupportDir dir;
    // One level with three points and one declared face, so the valid point indices are 0 to 2 and
    // the one valid face index is 0.
    const std::string head = BsfShdr(4, {0}) + BsfSinf(3, 1, 0) +
                             BsfPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false);
    struct Case {
        const char* name;
        std::string body;
        int32_t code;
    };
    // The chunk and container lengths are consistent in these bodies, so each failure comes from
    // comparing contents with declared counts. The cut face is wrapped again as a 20-byte chunk,
    // the SHDR declares 5 levels without any distances, and the ANTP chunk carries one record
    // where SINF declares two.
    const Case cases[] = {
        {"point index 3 of 3", head + BsfFact({{0, 1, 3}, 1}, false, false), kShapeErrBadFace},
        {"negative point index", head + BsfFact({{0, -1, 2}, 1}, false, false), kShapeErrBadFace},
        {"hint face 1 of 1", head + BsfFact({{0, 1, 2}, 1}, false, false) + BsfHint({{{1}}}),
         kShapeErrBadFace},
        {"face record cut short",
         head + BsfChunk("FACT", BsfFact({{0, 1, 2}, 1}, false, false).substr(8, 20)), kShapeErrBadFace},
        {"points chunk too short", BsfShdr(4, {0}) + BsfSinf(3, 0, 0) + BsfPoints({{0, 0, 0}}, false),
         kShapeErrBadFace},
        {"levels beyond the chunk", BsfChunk("SHDR", std::string("\x04\0\x05\0", 4)), kShapeErrBadFace},
        {"FACT before any part", BsfShdr(4, {0}) + BsfFact({{0}, 1}, false, false), kShapeErrBadFace},
        {"ANTP records beyond the chunk",
         BsfShdr(4, {0}) + BsfSinf(0, 0, 2) + BsfAntp({{1, 4, 2, 60}}), kShapeErrBadFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("1014.bsf", BsfContainer(c.body, 1014));
        int32_t error = 0;
        EXPECT_EQ(ReadShapeFileNumber(1014, 4, &error), nullptr);
        EXPECT_EQ(error, c.code);
    }
    // No SHDR: no shape and no error.
    dir.Write("1014.bsf", BsfContainer(BsfChunk("XTRA", "1234"), 1014));
    // Starting from 5 shows that the reader resets the code. A null result with error 0 is
    // therefore possible, and a caller must test the pointer and not just the code.
    int32_t error = 5;
    EXPECT_EQ(ReadShapeFileNumber(1014, 4, &error), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadShapeFileNumber(999, 4, &error), nullptr);
    EXPECT_EQ(error, kShapeErrNoFile);
}

TEST(ShapeFile, FacesAndLevelsThePipelinesCannotDrawAreRefused) {
    SupportDir dir;
    const std::string points3 = BsfPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false);
    struct Case {
        const char* name;
        std::string body;
        bool loads;
    };
    // The limits are tested in pairs, at the largest value allowed and one above. In the two cases
    // about points the face has just 3 vertices, so the point count alone decides.
    const Case cases[] = {
        {"a face of the most vertices", BsfBody(shape_test::LineOfPoints(kMaxFaceVertices, kMaxFaceVertices)), true},
        {"a face of one vertex more",
         BsfBody(shape_test::LineOfPoints(kMaxFaceVertices + 1, kMaxFaceVertices + 1)), false},
        {"a level of the most points", BsfBody(shape_test::LineOfPoints(kMaxLevelPoints, 3)), true},
        {"a level of one point more", BsfBody(shape_test::LineOfPoints(kMaxLevelPoints + 1, 3)), false},
        // The points of a part come only with its points chunk: a face before it, or in a
        // part without one, names points the level does not hold.
        {"face before the points", BsfShdr(4, {0}) + BsfSinf(3, 1, 0) + BsfFact({{0, 1, 2}, 1}, false, false) + points3,
         false},
        {"face of a part without points", BsfShdr(4, {0, 1}) + BsfSinf(3, 0, 0) + points3 + BsfSinf(3, 1, 0) +
                                              BsfFact({{0, 1, 2}, 1}, false, false),
         false},
        {"points, then the face", BsfShdr(4, {0}) + BsfSinf(3, 1, 0) + points3 + BsfFact({{0, 1, 2}, 1}, false, false),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("1016.bsf", BsfContainer(c.body, 1016));
        int32_t error = 0;
        auto head = ReadShapeFileNumber(1016, 4, &error);
        EXPECT_EQ(head != nullptr, c.loads);
        EXPECT_EQ(error, c.loads ? 0 : kShapeErrBadFace);
    }
}

TEST(ShapeFile, PartHeadsAloneTakeNoMemoryForWhatTheirFileDoesNotHold) {
    // 300 part heads of 20 bytes each declaring 4,096 points and 32,767 faces and moving
    // parts: nothing follows them, so every part is empty.
    SupportDir dir;
    // The 6,000 bytes of part heads together declare over 1.2 million points. Reserving by
    // declared counts would let a tiny file claim a huge amount of memory.
    dir.Write("1017.bsf", BsfContainer(shape_test::GreedyPartHeads(300), 1017));
    int32_t error = 0;
    auto head = ReadShapeFileNumber(1017, 4, &error);
    ASSERT_NE(head, nullptr) << error;
    ASSERT_EQ(head->parts.size(), 300u);
    for (const auto& part : head->parts) {
        ASSERT_NE(part, nullptr);
        // Capacity is checked and not size, because memory that was reserved but never filled
        // would show only there.
        EXPECT_EQ(part->points.capacity(), 0u);
        EXPECT_EQ(part->faces.capacity(), 0u);
        EXPECT_EQ(part->moving.capacity(), 0u);
        EXPECT_EQ(part->pointCount, 0);
        EXPECT_EQ(part->faceCount, 0);
    }
    // A part gets as many face slots as FACT chunks follow it, at most its declared count.
    const std::string points3 = BsfPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false);
    const std::string fact = BsfFact({{0, 1, 2}, 1}, false, false);
    dir.Write("1017.bsf",
              BsfContainer(BsfShdr(4, {0, 1}) + BsfSinf(3, 500, 0) + points3 + fact + fact + BsfSinf(3, 1, 0) + points3 + fact,
                           1017));
    head = ReadShapeFileNumber(1017, 4, &error);
    ASSERT_NE(head, nullptr) << error;
    // The first part declares 500 faces, but two FACT chunks come before the next SINF, so it gets
    // 2 slots. The second declares 1 and has 1.
    EXPECT_EQ(head->parts[0]->faceCount, 2);
    EXPECT_EQ(head->parts[0]->faces.size(), 2u);
    EXPECT_EQ(head->parts[1]->faceCount, 1);
}

TEST(ShapeFile, KindZeroKeepsTheVersionAsTheKind) {
    SupportDir dir;
    BsfShape s = shape_test::Cube();
    s.version = 5;
    dir.WriteShape(42, s);
    int32_t error = -1;
    auto head = ReadShapeFileNumber(42, 0, &error);
    ASSERT_NE(head, nullptr);
    // With kind 0 the result takes its kind from the file, here version 5.
    EXPECT_EQ(head->kind, 5);
    EXPECT_EQ(ReadShapeFileNumber(43, 0, &error), nullptr);
    EXPECT_EQ(error, kShapeErrNoFile);
}

// Seeded random edits of valid files: every read ends with a shape or an error code, never
// outside the buffers (the sanitizers watch).
TEST(ShapeFile, MutatedFilesNeverReadOutOfBounds) {
    SupportDir dir;
    const std::string bodies[] = {BsfBody(shape_test::Cube()), BsfBody(shape_test::WedgeWithAttachedFace()),
                                  BsfBody(shape_test::Propeller())};
    // The fixed seed lets a failing round be repeated with the same edits.
    std::mt19937 rng(2024);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 600; ++round) {
        std::string body = bodies[round % 3];
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
            case 0: body[rng() % body.size()] = char(rng()); break;
            // The new size is at least one byte smaller and may be 0.
            case 1: body.resize(rng() % body.size()); break;
            // The position may equal the size, so a byte can also be added at the very end.
            case 2: body.insert(rng() % (body.size() + 1), 1, char(rng())); break;
            default: {  // a length or count word set to an extreme
                const size_t at = rng() % body.size();
                // Read as a little-endian 16-bit word the pair becomes 0x7FFF, which is 32767, or
                // 0xFFFF, which is -1 when signed: the largest count and a negative one.
                body[at] = char(0xFF);
                if (at + 1 < body.size()) body[at + 1] = char(rng() % 2 ? 0x7F : 0xFF);
            }
            }
            // A cut may have emptied the body, and the next edit takes a remainder by its size, so
            // at least one byte must remain.
            if (body.empty()) body = "x";
        }
        // The container is built around the edited body, so its length and scrambling are right
        // and the edits reach the chunk parser instead of being stopped at the head.
        dir.Write("1015.bsf", BsfContainer(body, 1015));
        int32_t error = 0;
        auto head = ReadShapeFileNumber(1015, 4, &error);
        if (head) ++loaded;
        else ++refused;
        if (head) {
            for (const auto& part : head->parts) {
                if (!part) continue;
                for (const ShapeFileFace& f : part->faces)
                    for (int16_t i : f.indices) ASSERT_LT(i, part->pointCount);
            }
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded + refused, 0);
}

// Seeded random corruptions of real shape files of the generated set (the fighter and the
// house): every read ends with a shape or an error code, never outside its buffers (the
// sanitizers watch), and no part holds more records than the bytes of its file could carry.
TEST(ShapeFile, CorruptedGeneratedShapesAreReadWithinTheirData) {
    const std::string sources[] = {shape_test::GeneratedShapeBody(1003), shape_test::GeneratedShapeBody(1032)};
    // Guards against a source that came out empty or nearly so, which would leave the rounds with
    // nothing worth corrupting.
    for (const std::string& b : sources) ASSERT_GT(b.size(), 100u);
    SupportDir dir;
    std::mt19937 rng(4125);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 500; ++round) {
        std::string body = sources[round % 2];
        for (int e = 1 + int(rng() % 3); e > 0; --e) shape_test::CorruptShapeBody(body, rng);
        dir.Write("1018.bsf", BsfContainer(body, 1018));
        int32_t error = 0;
        auto head = ReadShapeFileNumber(1018, 4, &error);
        if (!head) {
            ++refused;
            continue;
        }
        ++loaded;
        for (const auto& part : head->parts) {
            if (!part) continue;
            // The smallest records: a point 14 bytes, a face chunk 38, a moving part 8.
            ASSERT_LE(part->points.capacity() * 14, body.size()) << round;
            // Dividing the body by the smallest record bounds the memory taken: a body of 3,800
            // bytes can carry at most 100 face chunks, so no more than 100 slots may be reserved.
            ASSERT_LE(part->faces.capacity() * 38, body.size()) << round;
            ASSERT_LE(part->moving.capacity() * 8, body.size()) << round;
            // The stored counts must match the vectors, so a loop over either stays inside the
            // data.
            ASSERT_EQ(part->points.size(), size_t(part->pointCount));
            ASSERT_EQ(part->faces.size(), size_t(part->faceCount));
            ASSERT_LE(part->pointCount, kMaxLevelPoints);
            for (const ShapeFileFace& f : part->faces) {
                ASSERT_LE(f.count, kMaxFaceVertices);
                for (int16_t i : f.indices) ASSERT_LT(i, part->pointCount) << round;
            }
        }
    }
    // Both outcomes have to occur: without a loaded shape none of the bounds above would have been
    // checked, and without a refused one the corruptions would have been too mild.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace

namespace {

// Seeded random shapes written with the .bsf writer and read back field by field.
TEST(ShapeFile, RandomShapesSurviveWriteAndRead) {
    SupportDir dir;
    std::mt19937 rng(31337);
    // Both ends are included, so r(4, 5) gives 4 or 5. The width hi - lo + 1 must fit in 32 bits;
    // the widest range used here is plus or minus 1,000,000.
    auto r = [&](int32_t lo, int32_t hi) { return lo + int32_t(rng() % uint32_t(hi - lo + 1)); };
    for (int round = 0; round < 60; ++round) {
        BsfShape s;
        s.version = int16_t(r(4, 5));
        const int levels = r(1, 3);
        bool anyLong = false;
        for (int l = 0; l < levels; ++l) {
            BsfPart p;
            p.longPoints = r(0, 3) == 0;
            // The flag stays set for the later levels of the shape, so a short part that follows a
            // long one also gets normals up to 100000, and they must read back unchanged.
            anyLong = anyLong || p.longPoints;
            const int points = r(1, 40);
            for (int i = 0; i < points; ++i) {
                // Short points are held to the range of a signed 16-bit value, since anything
                // larger could not come back equal.
                const int32_t lim = p.longPoints ? 1000000 : 32767;
                p.points.push_back({r(-lim, lim), r(-lim, lim), r(-lim, lim), r(0, 65535), r(0, 65535)});
            }
            const int faces = r(0, 20);
            for (int f = 0; f < faces; ++f) {
                BsfFace face;
                // Indices are drawn from the part's own points, because one outside them would
                // make the reader refuse the file. Repeated indices and faces of one or two
                // vertices can occur and must load.
                for (int k = r(1, 6); k > 0; --k) face.indices.push_back(int16_t(r(0, points - 1)));
                face.colour = uint8_t(r(0, 255));
                face.movingPart = uint8_t(r(0, 3));
                face.movingPartState = uint8_t(r(0, 3));
                face.texturePlacement = int16_t(r(0, 20));
                face.textureId = r(0, 100);
                const int32_t nl = anyLong ? 100000 : 1024;
                for (int32_t& n : face.normal) n = r(-nl, nl);
                // Bit 0x4 is kept clear, so this round trip does not cover faces that carry it.
                face.flags = r(0, 0xFFFF) & ~0x4;
                p.faces.push_back(face);
            }
            for (int m = r(0, 3); m > 0; --m)
                p.moving.push_back({int16_t(r(0, 9)), int16_t(r(0, 9)), int16_t(r(1, 8)), int16_t(r(0, 240))});
            p.partWord = int16_t(r(-100, 100));
            p.partValue = r(-100000, 100000);
            s.parts.push_back(p);
            // Distances are drawn without any order, and the comparison after reading shows that
            // they are neither sorted nor refused.
            s.distances.push_back(r(0, 50000));
        }
        dir.WriteShape(1020, s);
        int32_t error = 0;
        auto head = ReadShapeFileNumber(1020, 4, &error);
        ASSERT_NE(head, nullptr) << round << " error " << error;
        ASSERT_EQ(head->levelCount, levels);
        EXPECT_EQ(head->distances, s.distances);
        for (int l = 0; l < levels; ++l) {
            const BsfPart& want = s.parts[size_t(l)];
            const ShapeFilePart& got = *head->parts[size_t(l)];
            ASSERT_EQ(got.pointCount, int16_t(want.points.size()));
            for (size_t i = 0; i < want.points.size(); ++i) {
                EXPECT_EQ(got.points[i].x, want.points[i].x);
                EXPECT_EQ(got.points[i].z, want.points[i].z);
                EXPECT_EQ(got.points[i].v, want.points[i].v);
            }
            ASSERT_EQ(got.faceCount, int16_t(want.faces.size()));
            for (size_t f = 0; f < want.faces.size(); ++f) {
                const ShapeFileFace& g = got.faces[f];
                const BsfFace& w = want.faces[f];
                EXPECT_EQ(g.indices, w.indices);
                EXPECT_EQ(g.colour, w.colour);
                EXPECT_EQ(g.movingPart, w.movingPart);
                EXPECT_EQ(g.movingPartState, w.movingPartState);
                EXPECT_EQ(g.texturePlacement, w.texturePlacement);
                // A version 4 shape loses its texture ids on the way, so the expected value
                // depends on the version and not only on what was set.
                EXPECT_EQ(g.textureId, s.version == 5 ? w.textureId : 0);
                for (int k = 0; k < 3; ++k) EXPECT_EQ(g.normal[k], w.normal[k]);
                EXPECT_EQ(g.flags, w.flags);
            }
            ASSERT_EQ(got.moving.size(), want.moving.size());
            for (size_t m = 0; m < want.moving.size(); ++m) EXPECT_EQ(got.moving[m].stateRate, want.moving[m].stateRate);
            EXPECT_EQ(got.partWord, want.partWord);
            EXPECT_EQ(got.partValue, want.partValue);
            // The test sets no octant order itself, yet octant 7 must end up with as many entries
            // as the part has faces.
            EXPECT_EQ(got.octants[7].size(), want.faces.size());
        }
    }
}

}  // namespace
