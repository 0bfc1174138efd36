/*
 * Writes and reads in-flight lines through two global cursors, one over the line being built and
 * one over the line received. A line is built by PktBeginFrame, the PktPut functions and
 * PktEndFrame, which fills in the header and then signs the line. On the other side PktVerifyLine
 * copies a line, checks its sum and sets the read cursor for the PktGet and PktRead functions.
 * Writers reserve a record's full size before its first character, and a refusal sticks until the
 * next frame. Mode and link choose the header layout, the own position block and the checksum
 * seed.
 */
#include "net/pkt_codec.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "net/host_codec.h"

// The cursors start on the module's own buffers. PktSetWriteBuffer and PktSetReadLine can point
// them at storage of the caller, which must then outlive its use here.
PktWriteCursor g_PktWriteCursor{g_PktOutgoingLine, kPktLineSize, 0, false};
PktReadCursor g_PktReadCursor{g_PktReceivedLine, 0, 0};
char g_PktOutgoingLine[kPktLineSize];
char g_PktReceivedLine[kPktLineSize];
// Index of the reserved block in the write buffer, or -1 when the current line has none.
int32_t g_PktReservedBlock = -1;
int16_t g_PktMode = 0;
int16_t g_PktReservedSize = 18;
// Kept from PktEndFrame so that PktVerifyLine can recognise a line of our own coming back.
uint32_t g_PktLastSentChecksum = 0;
int16_t g_PktEchoFlag = 0;
int16_t g_PktStopFlag = 0;
int16_t g_PktLastKind = -1;
PktLink g_PktLink = PktLink::Online;
int16_t g_PktStreamActive = 0;

namespace {

// Own position block size of each mode.
constexpr int16_t kReservedSizes[4] = {18, 21, 29, 30};

std::function<void(const char*)> g_showMessageLine;

void ShowMessageLine(const char* text) {
    if (g_showMessageLine) g_showMessageLine(text);
}

// Room for n more bytes at the write cursor, keeping the trailer free; otherwise the line
// is marked overflowed. Once overflowed, nothing more is written.
bool Room(int32_t n) {
    PktWriteCursor& w = g_PktWriteCursor;
    // The overflow mark is sticky so that a later, smaller record cannot slip in after a refused
    // one and leave a line with a gap in it.
    if (w.overflow || w.buffer == nullptr || n < 0 || w.pos < 0 ||
        n > w.capacity - kPktTrailer - w.pos) {
        w.overflow = true;
        return false;
    }
    return true;
}

// Unchecked appends: the caller has taken Room for the whole record.
inline void Put(int value) {
    g_PktWriteCursor.buffer[g_PktWriteCursor.pos++] = static_cast<char>(value + kHostCodeBase);
}
inline void PutRawChar(char c) { g_PktWriteCursor.buffer[g_PktWriteCursor.pos++] = c; }
// Writes the value without the clamp that CHostMessage::PutNumber applies, so the caller must keep
// it within the digits of the size code.
inline void PutNum(int sizeCode, uint32_t value) {
    g_PktWriteCursor.pos += HostEncodeNumber(g_PktWriteCursor.buffer + g_PktWriteCursor.pos, sizeCode, value);
}

inline int32_t Left() { return g_PktReadCursor.end - g_PktReadCursor.pos; }
// Unchecked reads: the caller has checked Left().
inline int32_t Byte() {
    return static_cast<unsigned char>(g_PktReadCursor.line[g_PktReadCursor.pos++]) - kHostCodeBase;
}
inline int32_t Num(int sizeCode) {
    const int32_t v = HostDecodeNumber(g_PktReadCursor.line + g_PktReadCursor.pos, sizeCode);
    g_PktReadCursor.pos += sizeCode + 1;
    return v;
}

// Offset shifted by the scale toward zero (magnitude shifted, sign restored).
inline int32_t ShiftTowardZero(int32_t v, int s) { return v < 0 ? -((-v) >> s) : v >> s; }

// Smallest scale 0..3 at which every offset fits 12 bits, or -1 when one exceeds the limit.
int PackedScale(int32_t a, int32_t b, int32_t c) {
    int32_t m = 0;
    for (int32_t v : {a, b, c}) {
        // Magnitudes are taken in 64 bits so that INT32_MIN cannot overflow.
        const int64_t mag = v < 0 ? -static_cast<int64_t>(v) : v;
        if (mag > kPktPackedPointLimit) return -1;
        if (mag > m) m = static_cast<int32_t>(mag);
    }
    // A largest magnitude of 5000 exceeds 2047 and 4094 but not 8188, so the scale is 2. The loop
    // stops at 3 without testing that scale, so kPktPackedPointLimit must not exceed 16383, the
    // largest value that shifts down to 2047.
    int s = 0;
    while (s < 3 && m > (2047 << s)) ++s;
    return s;
}

// Adding 2048 makes the field unsigned. At scale 2 an offset of 5001 becomes 1250 + 2048 = 3298
// and reads back as 1250 * 4 = 5000: the bits shifted out are lost, always toward zero.
inline uint32_t Field12(int32_t v, int s) {
    return static_cast<uint32_t>(ShiftTowardZero(v, s) + 2048) & 0xFFFu;
}
// Masks the field itself, so callers pass the packed word merely shifted down. It multiplies
// instead of shifting left because the value can be negative.
inline int32_t Unfield12(uint32_t f, int s) {
    return static_cast<int32_t>((static_cast<int32_t>(f & 0xFFFu) - 2048) * (1 << s));
}

// An angle in tenths of a degree brought into 0..3599.
inline int32_t Tenths0To3599(int32_t a) {
    // The C++ remainder keeps the sign of the dividend: -10 stays -10 and becomes 3590 on the next
    // line.
    a %= 3600;
    return a < 0 ? a + 3600 : a;
}

}  // namespace

// Restores the start state of cursors, buffers, mode, link and flags. The message line function
// and the shared sequence counter g_HostSequence are left as they are.
void PktReset() {
    g_PktWriteCursor = PktWriteCursor{g_PktOutgoingLine, kPktLineSize, 0, false};
    g_PktReadCursor = PktReadCursor{g_PktReceivedLine, 0, 0};
    std::memset(g_PktOutgoingLine, 0, sizeof g_PktOutgoingLine);
    std::memset(g_PktReceivedLine, 0, sizeof g_PktReceivedLine);
    g_PktReservedBlock = -1;
    g_PktMode = 0;
    g_PktReservedSize = kReservedSizes[0];
    g_PktLastSentChecksum = 0;
    g_PktEchoFlag = 0;
    g_PktStopFlag = 0;
    g_PktLastKind = -1;
    g_PktLink = PktLink::Online;
    g_PktStreamActive = 0;
}

void PktSetLink(PktLink link) { g_PktLink = link; }

void PktSetMessageLineFunction(std::function<void(const char*)> show) {
    g_showMessageLine = std::move(show);
}

void PktSetWriteBuffer(char* buffer, int32_t capacity) {
    // A null buffer gets capacity 0. The reserved block is forgotten because its index belonged to
    // the previous buffer.
    g_PktWriteCursor = PktWriteCursor{buffer, buffer ? capacity : 0, 0, false};
    g_PktReservedBlock = -1;
}

// Only the pointer is kept, with no copy made. A null line or a length below 1 gives an empty
// range, so the checked readers report missing bytes.
void PktSetReadLine(const char* line, int32_t length) {
    g_PktReadCursor = PktReadCursor{line, 0, line && length > 0 ? length : 0};
}

// Mode and block size change together, and a mode outside 0..3 changes neither. Keep the mode
// fixed from PktBeginFrame to PktEndFrame, as both derive the header layout from it.
void PktSetMode(int mode) {
    if (mode < 0 || mode > 3) return;
    g_PktMode = static_cast<int16_t>(mode);
    g_PktReservedSize = kReservedSizes[mode];
}

// --- writer ---

void PktBeginFrame() {
    PktWriteCursor& w = g_PktWriteCursor;
    w.pos = 0;
    w.overflow = false;
    g_PktReservedBlock = -1;
    // Modes 0 and 1 carry the whole header up front: ESC, two single characters and a 2-digit
    // time. Modes 2 and 3 start with ESC and one placeholder, and PktEndFrame puts the rest into
    // the reserved block.
    const int32_t header = g_PktMode <= 1 ? 5 : 2;
    if (!Room(header)) return;
    PutRawChar(kHostEscape);
    Put(0);  // sequence placeholder
    if (g_PktMode <= 1) {
        Put(0);  // acknowledgement placeholder
        PutNum(1, 0);
    }
}

void PktReserveHeader() {
    if (!Room(g_PktReservedSize)) return;
    // Remembered before the cursor moves on, since PktEndFrame addresses the block by this index.
    // The '!' fill is character 33, so an unfilled block reads as zeros.
    g_PktReservedBlock = g_PktWriteCursor.pos;
    // Placeholders until the sender writes the block.
    std::memset(g_PktWriteCursor.buffer + g_PktWriteCursor.pos, '!', static_cast<size_t>(g_PktReservedSize));
    g_PktWriteCursor.pos += g_PktReservedSize;
}

void PktPutKind(int value) {
    if (Room(1)) Put(value);
}

void PktPutByte(int value) {
    if (Room(1)) Put(value);
}

void PktPutNumber(int sizeCode, uint32_t value) {
    const int digits = HostNumberDigits(sizeCode);
    if (digits > 0 && Room(digits)) PutNum(sizeCode, value);
}

void PktPutString(const char* text) {
    const size_t n = text ? std::strlen(text) : 0;
    // The length character reads back as 0..222.
    if (n > 222) {
        g_PktWriteCursor.overflow = true;
        return;
    }
    if (!Room(1 + static_cast<int32_t>(n))) return;
    Put(static_cast<int>(n));
    std::memcpy(g_PktWriteCursor.buffer + g_PktWriteCursor.pos, text, n);
    g_PktWriteCursor.pos += static_cast<int32_t>(n);
}

void PktPutSeparator() {
    // A space is character 32 and reads back as -1, a value that no field written from 0 upward
    // produces.
    if (Room(1)) PutRawChar(' ');
}

void PktPutKind16(int value) {
    if (!Room(3)) return;
    Put(kPktKind16);
    PutNum(1, static_cast<uint32_t>(value));
}

void PktPutTwoNumbers(uint32_t a, uint32_t b) {
    if (!Room(10)) return;
    PutNum(4, a);
    PutNum(4, b);
}

bool PktPutPackedPoint(int flags, int code, int32_t dx, int32_t dy) {
    const int s = PackedScale(dx, dy, 0);
    // The scale is tested first, so a point out of range returns false without marking the line
    // overflowed, and the caller can still write another record. Lack of room also returns false
    // but does set the mark.
    if (s < 0 || !Room(6)) return false;
    // Bits 0-11 hold dx, 12-23 dy, 24-25 the flags, 26-29 the code and 30-31 the scale. One scale
    // serves both offsets: for 5000 and -300 it is 2, giving fields 3298 and 1973, which read back
    // as 5000 and -300.
    const uint32_t word = Field12(dx, s) | (Field12(dy, s) << 12) |
                          ((static_cast<uint32_t>(flags) & 3u) << 24) |
                          ((static_cast<uint32_t>(code) & 15u) << 26) |
                          (static_cast<uint32_t>(s) << 30);
    Put(kPktKindPackedPoint);
    PutNum(4, word);
    return true;
}

bool PktPutPackedPoint3(int32_t dx, int32_t dy, int32_t dz) {
    const int s = PackedScale(dx, dy, dz);
    if (s < 0 || !Room(6)) return false;
    // Only 6 bits of the word are free for z, so its 12-bit field is split. For dz = 100 at scale
    // 0 the field is 2148 = 33 * 64 + 36: 36 goes into bits 24-29 and 33 into the extra character.
    // No kind character is written, so the caller must supply one if the record needs it.
    const uint32_t z = Field12(dz, s);
    const uint32_t word = Field12(dx, s) | (Field12(dy, s) << 12) | ((z & 63u) << 24) |
                          (static_cast<uint32_t>(s) << 30);
    PutNum(4, word);
    Put(static_cast<int>(z >> 6));
    return true;
}

void PktPutDestroyRecord(int target, int reason, int propeller, int controls, int engineDamage,
                         int fuelLeak, int failureBits) {
    if (!Room(6)) return;
    // The fields take 25 bits, which four base-85 digits can hold (85^4 = 52200625, above 2^25 =
    // 33554432). Each is masked to its width, so a reason of 17 would be stored as 1.
    const uint32_t word = (static_cast<uint32_t>(reason) & 15u) |
                          ((static_cast<uint32_t>(propeller) & 15u) << 4) |
                          ((static_cast<uint32_t>(controls) & 15u) << 8) |
                          ((static_cast<uint32_t>(engineDamage) & 7u) << 12) |
                          ((static_cast<uint32_t>(fuelLeak) & 15u) << 15) |
                          ((static_cast<uint32_t>(failureBits) & 63u) << 19);
    Put(kPktKindDestroy);
    Put(target);
    PutNum(3, word);
}

void PktPutObjectPosition(int number, int type, int state, int32_t dx, int32_t dy, int32_t dz,
                          int32_t /*a*/, int32_t /*b*/) {
    if (!Room(10)) return;
    // Offsets are kept in steps of 32, rounded down by the shift. The 12-bit fields cover
    // -65536..65535 for dx and dy, and values beyond that wrap, as nothing checks them here. The
    // word has space for only the low 8 bits of the z step.
    const uint32_t word = (static_cast<uint32_t>((dx >> 5) + 2048) & 0xFFFu) |
                          ((static_cast<uint32_t>((dy >> 5) + 2048) & 0xFFFu) << 12) |
                          ((static_cast<uint32_t>(dz >> 5) & 0xFFu) << 24);
    PutNum(1, static_cast<uint32_t>(number));
    Put(type);
    Put(state);
    PutNum(4, word);
    // z / 8192 as a signed 4-bit value, + 8.
    const int32_t high = ((dz >> 13) & 15) ^ 8;  // (signed 4-bit) + 8 == low 4 bits with bit 3 flipped
    Put(high);
}

void PktPutObjectState(int number, int type, int state, int32_t x, int32_t y, int32_t z,
                       int32_t heading, int32_t bank, int32_t pitch, int flags, int32_t /*value*/,
                       int32_t rateX, int32_t rateY, int32_t rateZ) {
    const bool rates = (flags & 4) != 0;
    // Number, type and state take 4 characters and the four 5-digit words 20. The three rates add
    // 9, and bit 2 of the flags, stored in the attitude word, tells a reader that they follow.
    if (!Room(4 + 20 + (rates ? 9 : 0))) return;
    // Angles are reduced to whole degrees, 0..359, which fit 9 bits each: bank lowest, then
    // heading, then pitch, with the flags in bits 27-30. A heading of -5 tenths becomes 3595 and
    // is stored as 359.
    const uint32_t attitude = static_cast<uint32_t>(Tenths0To3599(bank) / 10) |
                              (static_cast<uint32_t>(Tenths0To3599(heading) / 10) << 9) |
                              (static_cast<uint32_t>(Tenths0To3599(pitch) / 10) << 18) |
                              ((static_cast<uint32_t>(flags) & 15u) << 27);
    PutNum(1, static_cast<uint32_t>(number));
    Put(type);
    Put(state);
    PutNum(4, static_cast<uint32_t>(x));
    PutNum(4, static_cast<uint32_t>(y));
    PutNum(4, static_cast<uint32_t>(z));
    PutNum(4, attitude);
    if (rates) {
        // The offset makes negative rates writable. Three digits hold up to 614124, so a rate must
        // lie within -300000..314124.
        PutNum(2, static_cast<uint32_t>(rateX + 300000));
        PutNum(2, static_cast<uint32_t>(rateY + 300000));
        PutNum(2, static_cast<uint32_t>(rateZ + 300000));
    }
}

void PktPutOwnPosition(int32_t x, int32_t y, int32_t z, int32_t heading, int32_t bank,
                       int32_t pitch, int32_t speed, int32_t v) {
    // The block must come to exactly g_PktReservedSize characters: 5 + 5 + 5 + 3 = 18 in mode 0,
    // 15 + 5 + 1 = 21 in mode 1, 8 + 20 + 1 = 29 in mode 2 and 8 + 20 + 2 = 30 in mode 3. It is
    // written at the cursor and does not consult g_PktReservedBlock.
    if (!Room(g_PktReservedSize)) return;
    if (g_PktMode >= 2) {
        // 'C', '#', three '!', a 2-digit 0, '"': the frame end fills in characters 4 to 7.
        for (char c : {'C', '#', '!', '!', '!', '!', '!', '"'}) PutRawChar(c);
    }
    const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y), uz = static_cast<uint32_t>(z);
    // The coordinates are cut to 24 bits and run on across the words: a y of 0x123456 puts 0x56
    // into the top of the first word and 0x1234 into the bottom of the second. A reader has to
    // restore the sign from bit 23.
    PutNum(4, (ux & 0xFFFFFFu) | ((uy & 0xFFu) << 24));
    PutNum(4, ((uy >> 8) & 0xFFFFu) | ((uz & 0xFFFFu) << 16));
    PutNum(4, ((uz >> 16) & 0xFFu) | ((static_cast<uint32_t>(heading) & 0xFFFu) << 8) |
                  ((static_cast<uint32_t>(bank) & 0xFFFu) << 20));
    if (g_PktMode == 0) {
        PutNum(2, static_cast<uint32_t>(pitch));
        return;
    }
    PutNum(4, (static_cast<uint32_t>(pitch) & 0xFFFu) | ((static_cast<uint32_t>(speed) & 0xFFFFu) << 12));
    if (g_PktMode == 3) {
        PutNum(1, static_cast<uint32_t>(v + 2048));
    } else {
        // One character holds v in steps of 5 around a zero point of 42: v = 50 gives 52 / 5 + 42
        // = 52. Mode 3 spends two digits to keep v exact.
        Put((v + 2) / 5 + 42);
    }
}

// The line checksum (PktChecksum) is the host messages' HostChecksum over the line after its
// leading ESC, with the line seeds.
int32_t PktEndFrame(int first, int second, uint32_t hostTime) {
    PktWriteCursor& w = g_PktWriteCursor;
    if (w.buffer == nullptr || w.pos < 1 || w.pos > w.capacity - kPktTrailer) return -1;
    // Time is sent in units of two, rounded up, and wraps at 4096: 9 becomes 5, and 8191 becomes
    // 0. The largest value, 4095, fits the two digits.
    const uint32_t time = ((hostTime + 1) >> 1) & 0xFFFu;
    char timeDigits[2];
    HostEncodeNumber(timeDigits, 1, time);
    if (g_PktMode <= 1) {
        if (w.pos >= 5) {
            w.buffer[1] = static_cast<char>(first + kHostCodeBase);
            w.buffer[2] = static_cast<char>(second + kHostCodeBase);
            w.buffer[3] = timeDigits[0];
            w.buffer[4] = timeDigits[1];
        }
    } else if (g_PktLink != PktLink::Online) {
        // Lines of a local flight have no reserved block to carry this header.
        ShowMessageLine("Illegal send_buffer");
    } else if (g_PktReservedBlock >= 0 && g_PktReservedBlock + 7 <= w.pos) {
        char* block = w.buffer + g_PktReservedBlock;
        block[0] = 'C';
        block[1] = '#';
        block[2] = '!';
        block[3] = static_cast<char>(first + kHostCodeBase);
        block[4] = static_cast<char>(second + kHostCodeBase);
        block[5] = timeDigits[0];
        block[6] = timeDigits[1];
    }
    // PktVerifyLine checks with the incoming seed, so a line for a peer or for later playback has
    // to be signed with it. Lines to the host use the outgoing seed.
    const uint32_t seed = g_PktLink == PktLink::Online ? kHostOutgoingSeed : kHostIncomingSeed;
    g_PktLastSentChecksum = HostChecksum(seed, w.buffer + 1, static_cast<size_t>(w.pos - 1));
    PutNum(2, g_PktLastSentChecksum);
    PutRawChar(kHostEscape);
    w.buffer[w.pos] = 0;
    // A line that overflowed is still closed and ended with a NUL, but -1 tells the caller that
    // records are missing from it.
    return w.overflow ? -1 : w.pos;
}

// --- reader ---

int PktVerifyLine(const char* text, int32_t length) {
    g_PktEchoFlag = 0;
    if (text == nullptr || length < 0 || length > kPktLineSize - 1) {
        // Longer than the received-line buffer: no line of this stream is that long.
        g_PktReceivedLine[0] = 0;
        PktSetReadLine(g_PktReceivedLine, 0);
        return 0;
    }
    std::memcpy(g_PktReceivedLine, text, static_cast<size_t>(length));
    g_PktReceivedLine[length] = 0;
    PktSetReadLine(g_PktReceivedLine, length);
    if (length < 4) return 0;
    const int32_t body = length - 3;
    const uint32_t computed = HostChecksum(kHostIncomingSeed, g_PktReceivedLine, static_cast<size_t>(body));
    // Decoded before the NUL below overwrites the first checksum digit.
    const uint32_t received = static_cast<uint32_t>(HostDecodeNumber(g_PktReceivedLine + body, 2));
    g_PktReadCursor.end = body;
    g_PktReceivedLine[body] = 0;
    // Compares only the received digits with the last sum sent, so the echo flag does not depend
    // on whether the line verifies.
    if (g_PktLink != PktLink::Offline && received == g_PktLastSentChecksum) g_PktEchoFlag = 1;
    // Every link verifies: a head-to-head peer signs its lines with the incoming seed, so a
    // damaged or forged line from it fails here like any other.
    return computed == received ? 1 : 0;
}

int PktBytesMissing(int n) { return Left() < n ? 1 : 0; }

int16_t PktGetByte() {
    if (Left() < 1) return -kHostCodeBase;
    return static_cast<int16_t>(Byte());
}

// Checks the length for a single number. The fixed-size record readers below test their whole size
// once instead, so a short line makes them return 1 with nothing consumed.
int32_t PktGetNumber(int sizeCode) {
    const int digits = HostNumberDigits(sizeCode);
    if (digits == 0) return 0;
    if (PktBytesMissing(digits)) return -1;
    return Num(sizeCode);
}

int PktGetString(const char** text, int32_t* length) {
    if (PktBytesMissing(1)) return 1;
    const int32_t n = static_cast<unsigned char>(g_PktReadCursor.line[g_PktReadCursor.pos]) - kHostCodeBase;
    // The length character is not consumed yet, hence the - 1. On failure the position stays on
    // it, unlike in CHostMessage::GetShortString, which has then already passed it.
    if (n < 0 || n > Left() - 1) return 1;
    ++g_PktReadCursor.pos;
    // Points into the received line, and the string has no NUL of its own. Use it with the length,
    // and only until that line is replaced.
    if (text) *text = g_PktReadCursor.line + g_PktReadCursor.pos;
    if (length) *length = n;
    g_PktReadCursor.pos += n;
    return 0;
}

int PktReadPackedPoint(int* flags, int* code, int32_t* dx, int32_t* dy) {
    // Five digits only: the kind character that PktPutPackedPoint writes first must already have
    // been consumed.
    if (PktBytesMissing(5)) return 1;
    const uint32_t w = static_cast<uint32_t>(Num(4));
    const int s = static_cast<int>(w >> 30);
    if (flags) *flags = static_cast<int>((w >> 24) & 3u);
    if (code) *code = static_cast<int>((w >> 26) & 15u);
    if (dx) *dx = Unfield12(w, s);
    if (dy) *dy = Unfield12(w >> 12, s);
    return 0;
}

int PktReadPackedPoint3(int32_t* dx, int32_t* dy, int32_t* dz) {
    if (PktBytesMissing(6)) return 1;
    const uint32_t w = static_cast<uint32_t>(Num(4));
    const uint32_t high = static_cast<uint32_t>(Byte()) & 63u;
    const int s = static_cast<int>(w >> 30);
    if (dx) *dx = Unfield12(w, s);
    if (dy) *dy = Unfield12(w >> 12, s);
    // Joins the two halves of z again, the low 6 bits from the word and the high 6 from the extra
    // character, before the offset and scale are undone.
    if (dz) *dz = Unfield12(((w >> 24) & 63u) | (high << 6), s);
    return 0;
}

int PktReadDestroyRecord(int* target, int* reason, int* propeller, int* controls,
                         int* engineDamage, int* fuelLeak, int* failureBits) {
    // One character for the target and four digits for the word. The caller has already taken the
    // kind character.
    if (PktBytesMissing(5)) return 1;
    const int t = Byte();
    const uint32_t w = static_cast<uint32_t>(Num(3));
    if (target) *target = t;
    if (reason) *reason = static_cast<int>(w & 15u);
    if (propeller) *propeller = static_cast<int>((w >> 4) & 15u);
    if (controls) *controls = static_cast<int>((w >> 8) & 15u);
    if (engineDamage) *engineDamage = static_cast<int>((w >> 12) & 7u);
    if (fuelLeak) *fuelLeak = static_cast<int>((w >> 15) & 15u);
    if (failureBits) *failureBits = static_cast<int>((w >> 19) & 63u);
    return 0;
}

int PktReadTwoNumbers(int32_t* a, int32_t* b) {
    if (PktBytesMissing(10)) return 1;
    const int32_t first = Num(4);
    const int32_t second = Num(4);
    if (a) *a = first;
    if (b) *b = second;
    return 0;
}

int PktReadBombRecord(PktBombRecord* out) {
    if (PktBytesMissing(20)) return 1;
    uint32_t w[4];
    for (uint32_t& word : w) word = static_cast<uint32_t>(Num(4));
    if (out) {
        // Each word carries two 16-bit halves, and the offset lets them hold negative values: a
        // stored 8250 is 250, and the range is -8000..57535. The two times use 32767 in the same
        // way.
        out->x = static_cast<int32_t>(w[0] & 0xFFFFu) - 8000;
        out->y = static_cast<int32_t>(w[0] >> 16) - 8000;
        out->z = static_cast<int32_t>(w[1] & 0xFFFFu) - 8000;
        out->speed = static_cast<int16_t>(w[1] >> 16);
        out->verticalSpeed = static_cast<int16_t>(w[2] & 0xFFFFu);
        out->heading = static_cast<int16_t>(w[2] >> 16);
        out->releaseDelay = static_cast<int32_t>(w[3] & 0xFFFFu) - 32767;
        out->fallTime = static_cast<int32_t>(w[3] >> 16) - 32767;
    }
    return 0;
}

int PktReadBombReport(PktBombReport* out) {
    // Fields of each part type: the size code of each, 0 for a character.
    static constexpr int kFields[5][5] = {
        {1, 1, 1, -1, -1}, {4, 4, 4, 0, 0}, {0, 4, 0, -1, -1}, {4, 0, -1, -1, -1}, {4, 4, 4, 1, 0}};
    PktBombReport r;
    if (PktBytesMissing(2)) return 1;
    r.count = Num(1);
    // Checked before the loop, because the count comes from the line and indexes r.parts.
    if (r.count < 0 || r.count > 4) return 1;
    for (int i = 0; i < r.count; ++i) {
        PktBombReport::Part& p = r.parts[i];
        if (PktBytesMissing(1)) return 1;
        p.type = Byte();
        if (p.type < 0 || p.type > 4) return 1;
        // Walks the type's row until a -1 or the fifth field. Size code + 1 is the character count
        // in both cases: 1 for a plain character and 5 for size code 4.
        for (int f = 0; f < 5 && kFields[p.type][f] >= 0; ++f) {
            const int code = kFields[p.type][f];
            if (PktBytesMissing(code + 1)) return 1;
            p.v[f] = code == 0 ? Byte() : Num(code);
        }
    }
    // The report is collected in a local and copied only when complete, so a broken one leaves out
    // untouched. The read position, however, stays where the parsing stopped.
    if (out) *out = r;
    return 0;
}

int PktReadFlightStart(PktFlightStart* out) {
    // 1 + 2 + 1 + 1 + 2 characters. The reads below must keep this order, since each one moves the
    // shared cursor.
    if (PktBytesMissing(7)) return 1;
    PktFlightStart f;
    f.mode = Byte();
    f.plane = Num(1);
    f.flags = Byte();
    f.station = Byte();
    f.field = Num(1);
    if (out) *out = f;
    return 0;
}
