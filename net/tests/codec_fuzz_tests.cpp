// Both readers on random and mutated texts: whatever the text claims, nothing is read past
// its end (the sanitizer build catches any stray read on the exact-size buffers used here)
// and every read position stays within the text.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "net/host_message.h"
#include "net/pkt_codec.h"
#include "testsupport/host_text.h"

namespace {

// About nine characters in ten come from 33 to 117 and the rest from 1 to 255, so many fields get
// past the first character checks while stray bytes still occur. Zero is not produced, and the
// text may be empty.
std::string RandomText(std::mt19937& rng, size_t maxLength) {
    std::uniform_int_distribution<size_t> len(0, maxLength);
    std::uniform_int_distribution<int> mostlyCoded(0, 9);
    std::uniform_int_distribution<int> coded(33, 117);
    std::uniform_int_distribution<int> any(1, 255);
    std::string s(len(rng), '\0');
    for (char& c : s) c = static_cast<char>(mostlyCoded(rng) ? coded(rng) : any(rng));
    return s;
}

// Applies one to four edits: overwrite a byte, erase up to 8, insert one, or cut the text to half.
// An earlier edit can leave the text empty, so the position falls back to 0, avoiding a remainder
// by zero, and only inserting and halving still act.
void Mutate(std::mt19937& rng, std::string& s) {
    std::uniform_int_distribution<int> op(0, 3);
    std::uniform_int_distribution<int> byte(1, 255);
    const int count = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < count; ++i) {
        const size_t at = s.empty() ? 0 : rng() % s.size();
        switch (op(rng)) {
            case 0:
                if (!s.empty()) s[at] = static_cast<char>(byte(rng));
                break;
            case 1:
                if (!s.empty()) s.erase(at, 1 + rng() % 8);
                break;
            case 2:
                s.insert(at, 1, static_cast<char>(byte(rng)));
                break;
            default:
                s.resize(s.size() / 2);
                break;
        }
    }
}

// A valid host message body with every field kind, as a seed for mutation.
std::string GoodHostBody() {
    CHostMessage m;
    m.Begin(1)
        .PutMessageId(CHostMsgId(13, 2))
        .PutByte(3)
        .PutNumber(1, 12)
        .PutInt5(99999)
        .PutShortString("KILROY")
        .PutLongString(std::string(300, 'w'))
        .PutNumber(2, 5)
        .PutShortString("");
    return m.Finish();
}

// Makes 24 reads in random order with no regard to the fields the text really holds, so readers
// meet data meant for another type. The position is checked after every step, whether the read
// succeeded or not.
void ReadHostMessageRandomly(std::mt19937& rng, const std::string& text) {
    CHostMessage m;
    m.FromText(text);
    const int32_t length = m.GetTextLength();
    for (int step = 0; step < 24; ++step) {
        switch (rng() % 9) {
            case 0: { int16_t v; m.GetByte(v); break; }
            case 1: m.GetNumber(static_cast<int>(rng() % 6)); break;
            case 2: { std::string s = "k"; m.GetShortString(s); ASSERT_LE(s.size(), 222u); break; }
            case 3: { const std::string s = m.GetLongString(); ASSERT_LE(s.size(), static_cast<size_t>(length)); break; }
            case 4: m.IsMessage(CHostMsgId(static_cast<int16_t>(rng() % 40), static_cast<int16_t>(rng() % 40))); break;
            case 5: m.PeekMessageId(); break;
            case 6: { CHostMsgId id; m.GetMessageId(id); break; }
            case 7: { HostErrorReply r; ReadHostErrorReply(m, r); break; }
            default: { int32_t v; uint8_t u; m.GetInt5(v).GetUChar2(u); break; }
        }
        ASSERT_GE(m.GetPosition(), 0);
        ASSERT_LE(m.GetPosition(), length);
    }
}

void ReadLineRandomly(std::mt19937& rng, const std::string& text) {
    // An exact-size copy: a read past its end is caught by the sanitizer.
    std::unique_ptr<char[]> exact(new char[text.size() + 1]);
    std::copy(text.begin(), text.end(), exact.get());
    const int32_t length = static_cast<int32_t>(text.size());
    // Random text seldom carries a matching checksum, so half of the lines are set for reading
    // directly and the field readers are exercised without that check.
    if (rng() % 2) {
        PktVerifyLine(exact.get(), length);
    } else {
        PktSetReadLine(exact.get(), length);
    }
    // Taken from the cursor after either entry and not from length, so the steps are held to the
    // limit the codec itself has set.
    const int32_t end = g_PktReadCursor.end;
    for (int step = 0; step < 24; ++step) {
        int i;
        int32_t v;
        switch (rng() % 11) {
            case 0: PktGetByte(); break;
            case 1: PktGetNumber(static_cast<int>(rng() % 6)); break;
            case 2: { const char* s; int32_t n; if (PktGetString(&s, &n) == 0) { ASSERT_LE(n, end); } break; }
            case 3: PktReadPackedPoint(&i, &i, &v, &v); break;
            case 4: PktReadPackedPoint3(&v, &v, &v); break;
            case 5: PktReadDestroyRecord(&i, &i, &i, &i, &i, &i, &i); break;
            case 6: PktReadTwoNumbers(&v, &v); break;
            case 7: { PktBombRecord b; PktReadBombRecord(&b); break; }
            case 8: { PktFlightStart f; PktReadFlightStart(&f); break; }
            // The count is checked only when the read succeeds, as a failed one promises nothing
            // about the record.
            case 9: { PktBombReport r; if (PktReadBombReport(&r) == 0) { ASSERT_LE(r.count, 4); } break; }
            default: PktBytesMissing(static_cast<int>(rng() % 30)); break;
        }
        ASSERT_GE(g_PktReadCursor.pos, 0);
        ASSERT_LE(g_PktReadCursor.pos, end);
    }
}

// Even rounds mutate the good body and odd rounds use random text, so both nearly valid and
// hopeless input are covered. The fixed seed lets a failing round be repeated.
TEST(CodecFuzzTest, HostMessageReaderOnRandomAndMutatedTexts) {
    std::mt19937 rng(0x5eed01);
    const std::string good = GoodHostBody();
    for (int i = 0; i < 40000; ++i) {
        std::string text = (i % 2) ? RandomText(rng, 64) : good;
        if (i % 2 == 0) Mutate(rng, text);
        ReadHostMessageRandomly(rng, text);
        // An ASSERT in the helper returns only from the helper, so the loop has to stop itself at
        // the first failure.
        if (HasFatalFailure()) return;
    }
}

// The codec state is global, so it is reset before the good line is built and again at the end,
// leaving nothing behind for later tests.
TEST(CodecFuzzTest, LineReaderOnRandomAndMutatedLines) {
    PktReset();
    std::mt19937 rng(0x5eed02);
    // A good line with every record form, from the line writer.
    PktSetMode(1);
    PktSetLink(PktLink::Offline);
    PktBeginFrame();
    PktPutDestroyRecord(10, 1, 2, 3, 4, 5, 6);
    PktPutPackedPoint(1, 2, 300, -400);
    PktPutPackedPoint3(1, 2, 3);
    PktPutString("text");
    PktPutTwoNumbers(5, 6);
    PktPutSeparator();
    PktPutObjectState(1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 0, 1, 2, 3);
    const int32_t framed = PktEndFrame(1, 2, 3);
    // Guards the subtraction below, which would wrap to a huge size_t for a frame shorter than 2.
    ASSERT_GT(framed, 2);
    // Drops the first and last characters of the frame, as the readers take the line without them:
    // a frame of 40 gives the 38 characters from position 1.
    const std::string good(g_PktWriteCursor.buffer + 1, static_cast<size_t>(framed - 2));
    for (int i = 0; i < 40000; ++i) {
        std::string text = (i % 2) ? RandomText(rng, 80) : good;
        if (i % 2 == 0) Mutate(rng, text);
        ReadLineRandomly(rng, text);
        if (HasFatalFailure()) return;
    }
    PktReset();
}

// Fills each message with random fields until the builder reports failure, so every round reaches
// the limit. Long strings of up to 1499 characters make it arrive in the middle of a field as well
// as between fields.
TEST(CodecFuzzTest, HostBuilderNeverPassesItsText) {
    std::mt19937 rng(0x5eed03);
    for (int i = 0; i < 300; ++i) {
        CHostMessage m;
        m.Begin(static_cast<int32_t>(rng() % 2));
        while (!m.Failed()) {
            switch (rng() % 4) {
                case 0: m.PutByte(static_cast<int32_t>(rng() % 85)); break;
                case 1: m.PutNumber(1 + static_cast<int>(rng() % 4), rng()); break;
                case 2: m.PutShortString(std::string(rng() % 120, 's')); break;
                default: m.PutLongString(std::string(rng() % 1500, 'l')); break;
            }
            // Also checked after the put that failed, so a refused field must not leave the
            // position past the limit. A framed message must stop kFrameTrailer characters earlier
            // than a raw one, which keeps room for what Finish adds.
            ASSERT_LE(m.GetPosition(), CHostMessage::kTextSize - 1 - (m.IsRaw() ? 0 : CHostMessage::kFrameTrailer));
        }
        const std::string text = m.Finish();
        ASSERT_LE(text.size(), static_cast<size_t>(CHostMessage::kTextSize - 1));
        // Only a framed message has to end with the escape character; a raw one has no trailer.
        if (!m.IsRaw()) {
            ASSERT_EQ(text.back(), '\x1b');
        }
    }
}

}  // namespace
