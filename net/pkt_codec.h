// The in-flight line codec: the writer that builds one outgoing line at the write cursor,
// the reader that takes a received line apart at the read cursor, their codings, the line
// header, the stream mode and the line checksum.
//
// A line is ESC, a header (modes 0 and 1: sequence character, acknowledgement character,
// 2-digit time; modes 2 and 3: one character), on lines sent to the host a reserved own
// position block, kind records, optionally a space and state records, a 3-digit checksum
// and ESC. The state is global: one flight at a time, UI thread only.
//
// Bounds: every writer checks the room left in the write buffer (keeping room for the
// checksum, the closing ESC and the NUL); a record that does not fit is not written, the
// line is marked overflowed and later writes are refused until the next PktBeginFrame.
// Every reader checks the characters left before the line end; a short line gives the
// reader's failure result and nothing is read past the end.
#pragma once

#include <cstdint>
#include <functional>

inline constexpr int32_t kPktLineSize = 4096;
// Checksum (3), closing ESC and NUL: kept free by every writer.
inline constexpr int32_t kPktTrailer = 5;
// Largest offset a packed point can carry.
inline constexpr int32_t kPktPackedPointLimit = 16367;
// Kind value of the packed 2-D point record ('/') and of the destruction record ('#').
inline constexpr int kPktKindPackedPoint = 14;
inline constexpr int kPktKindDestroy = 2;
inline constexpr int kPktKind16 = 16;

// Which link the flight runs over: it chooses the checksum seed of sent lines, whether a
// received line must pass its checksum, and whether the echo test applies.
enum class PktLink { Online, Offline, HeadToHead };

struct PktWriteCursor {
    char* buffer = nullptr;  // line start
    int32_t capacity = 0;    // bytes of the buffer
    int32_t pos = 0;         // next byte
    bool overflow = false;   // a record was refused for lack of room
};

struct PktReadCursor {
    const char* line = nullptr;  // line start
    int32_t pos = 0;             // next byte
    int32_t end = 0;             // one past the last byte before the checksum
};

// Codec state. A writer of lines of its own (the host program's) points the write cursor at
// its own buffer (save the struct, PktSetWriteBuffer, restore the struct).
extern PktWriteCursor g_PktWriteCursor;
extern PktReadCursor g_PktReadCursor;
extern char g_PktOutgoingLine[kPktLineSize];
extern char g_PktReceivedLine[kPktLineSize];
extern int32_t g_PktReservedBlock;  // index in the write buffer; -1 while none is reserved
extern int16_t g_PktMode;           // 0..3
extern int16_t g_PktReservedSize;   // 18, 21, 29, 30
extern uint32_t g_PktLastSentChecksum;
extern int16_t g_PktEchoFlag;  // the received line's checksum equals the last sent one
extern int16_t g_PktStopFlag;  // set by a kind handler to end the line after its record
extern int16_t g_PktLastKind;  // last kind dispatched; -1 initially
extern PktLink g_PktLink;
// Set while a flight with the in-flight stream runs (by the flight-start block or a film's
// playback), cleared at the end of the flight.
extern int16_t g_PktStreamActive;

// Back to the start-of-program state: mode 0, write cursor on the outgoing line, empty
// received line, link online, flags clear.
void PktReset();
void PktSetLink(PktLink link);
// Where message lines of the codec go ("Illegal send_buffer"); none: dropped.
void PktSetMessageLineFunction(std::function<void(const char*)> show);
void PktSetWriteBuffer(char* buffer, int32_t capacity);
// Points the reader at a line (read cursor at its start, end after length bytes).
void PktSetReadLine(const char* line, int32_t length);
// Mode 0..3 with its reserved block size; any other value is ignored.
void PktSetMode(int mode);

// --- writer ---
void PktBeginFrame();
void PktReserveHeader();
void PktPutKind(int value);
void PktPutByte(int value);
// 2..5 digits without clamping; an unknown size code writes nothing.
void PktPutNumber(int sizeCode, uint32_t value);
// Short string: length + 33 then the bytes, uncapped (a length above 222 cannot be
// coded in one character and is refused as an overflow).
void PktPutString(const char* text);
void PktPutSeparator();
void PktPutKind16(int value);
void PktPutTwoNumbers(uint32_t a, uint32_t b);
// Kind '/' and one 5-digit word: x, y at the smallest scale s that fits, a 2-bit flag set,
// a 4-bit code and s. Nothing at all when an offset exceeds 16367; false then.
bool PktPutPackedPoint(int flags, int code, int32_t dx, int32_t dy);
// One 5-digit word (x, y, low 6 bits of z, scale) and one character (high 6 bits of z).
// Nothing when an offset exceeds 16367; false then.
bool PktPutPackedPoint3(int32_t dx, int32_t dy, int32_t dz);
// Kind '#', the target (health) character and a 4-digit word of six bit fields.
void PktPutDestroyRecord(int target, int reason, int propeller, int controls,
                         int engineDamage, int fuelLeak, int failureBits);
// Coarse state record: 2-digit number, type and state characters, a 5-digit word of the
// offsets / 32 and one character for z / 8192. a and b are the callers' two further
// values; the record has no field for them.
void PktPutObjectPosition(int number, int type, int state, int32_t dx, int32_t dy, int32_t dz,
                          int32_t a, int32_t b);
// Absolute state record: 2-digit number, type and state characters, three 5-digit
// coordinates, a 5-digit attitude word (whole degrees, 4-bit flags) and, when flag bit 2
// is set, three 3-digit rates. value is the callers' further value; the record has no
// field for it.
void PktPutObjectState(int number, int type, int state, int32_t x, int32_t y, int32_t z,
                       int32_t heading, int32_t bank, int32_t pitch, int flags, int32_t value,
                       int32_t rateX, int32_t rateY, int32_t rateZ);
// The own position block of the current mode at the cursor (the sender points the
// cursor at the reserved block first): angles in tenths of a degree, v the flight-path
// angle minus the pitch (-200..200).
void PktPutOwnPosition(int32_t x, int32_t y, int32_t z, int32_t heading, int32_t bank,
                       int32_t pitch, int32_t speed, int32_t v);
// Fills the header, appends the checksum, ESC and NUL. Returns the line length (from the
// leading ESC to the closing ESC), or -1 when the line overflowed (it is still framed,
// but a record is missing) or when no buffer is set.
int32_t PktEndFrame(int first, int second, uint32_t hostTime);

// --- reader ---
// text: the collected line without its ESCs. Copies it into the received-line buffer and
// checks it; 1 accepted, 0 rejected. A line longer than the buffer is rejected.
int PktVerifyLine(const char* text, int32_t length);
int PktBytesMissing(int n);
// Character - 33; at the line end -33 and no move.
int16_t PktGetByte();
// -1 (nothing consumed) when too short; 0 for an unknown size code.
int32_t PktGetNumber(int sizeCode);
// A short string as a pointer into the line and its length; 0 on success, 1 when the
// line is too short (nothing consumed).
int PktGetString(const char** text, int32_t* length);
// Characters left before the checksum of the line being read.
inline int32_t PktReadLeft() { return g_PktReadCursor.end - g_PktReadCursor.pos; }
// The next character as it stands (no offset), for handlers that check the length first.
inline int PktRawByte() { return static_cast<unsigned char>(g_PktReadCursor.line[g_PktReadCursor.pos++]); }
// Readers of the packed forms: 0 on success, 1 when the line is too short (nothing is
// consumed then). Each reads what follows the kind character.
int PktReadPackedPoint(int* flags, int* code, int32_t* dx, int32_t* dy);
int PktReadPackedPoint3(int32_t* dx, int32_t* dy, int32_t* dz);
int PktReadDestroyRecord(int* target, int* reason, int* propeller, int* controls,
                         int* engineDamage, int* fuelLeak, int* failureBits);
int PktReadTwoNumbers(int32_t* a, int32_t* b);
// Four 5-digit words: x, y, z (each - 8000), three signed 16-bit values and two values
// each - 32767.
struct PktBombRecord {
    int32_t x = 0, y = 0, z = 0;
    int32_t speed = 0, verticalSpeed = 0, heading = 0;
    int32_t releaseDelay = 0, fallTime = 0;
};
int PktReadBombRecord(PktBombRecord* out);
// A player's report of a bomb, shell or torpedo (kind 1 of the players' lines): the count of
// parts, then each part's type character and fields: 0 climb, speed and bombs (2-digit
// numbers); 1 the impact x, y, z (5-digit), a flag and the fall time (characters); 2 what
// was hit (character), its id (5-digit) and the time; 3 an aircraft number (5-digit) and
// the time; 4 the position x, y, z (5-digit), the heading (2-digit) and the time.
struct PktBombReport {
    struct Part {
        int type = 0;
        int32_t v[5] = {};
    };
    int count = 0;
    Part parts[4];
};
// 0 on success; 1 when the line is too short or a part is unknown (the read cursor is then
// left where the record stopped making sense).
int PktReadBombReport(PktBombReport* out);
// Mode character, 2-digit plane value, flag character, a character, 2-digit field value.
struct PktFlightStart {
    int mode = 0, plane = 0, flags = 0, station = 0, field = 0;
};
int PktReadFlightStart(PktFlightStart* out);
