// Host messages: the record through which every message to and from the host (and every
// message between two head-to-head machines) is built and read, its id, and the one way a
// built message leaves the program.
//
// Framed text: ESC, sequence character, the two id characters, the fields, a 3-digit
// checksum, ESC. A raw text is the id characters and the fields alone. The reader works on
// the body that the online document cuts out of a framed text (the id and the fields).
//
// Bounds: a builder never writes past the 4096-byte text. A field that does not fit (with
// room kept for the checksum, the closing ESC and the NUL) is refused whole, the message is
// marked failed and every later field is refused too; SendHostMessage does not send a
// failed message, nor one filled from a received text. Readers never look past the
// received text's length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The id of a message type: class + 22 in the low half, the kind in the high half.
class CHostMsgId {
public:
    static constexpr int16_t kClassOffset = 22;

    CHostMsgId() = default;
    CHostMsgId(int16_t cls, int16_t kind)
        : m_low(static_cast<int16_t>(cls + kClassOffset)), m_kind(kind) {}

    // Builds an id from its stored halves (low half = class + 22).
    static CHostMsgId FromHalves(int16_t low, int16_t kind) {
        CHostMsgId id;
        id.m_low = low;
        id.m_kind = kind;
        return id;
    }

    int16_t GetClass() const { return static_cast<int16_t>(m_low - kClassOffset); }
    int16_t GetKind() const { return m_kind; }
    int16_t GetLow() const { return m_low; }
    bool Equals(const CHostMsgId& other) const {
        return m_low == other.m_low && m_kind == other.m_kind;
    }
    bool operator==(const CHostMsgId& other) const { return Equals(other); }
    // The 32-bit form: low half in bits 0-15, kind in bits 16-31.
    uint32_t Packed() const {
        return static_cast<uint16_t>(m_low) | (static_cast<uint32_t>(static_cast<uint16_t>(m_kind)) << 16);
    }

private:
    int16_t m_low = kClassOffset;
    int16_t m_kind = 0;
};

// The fixed-width number holder through which number fields are put and got.
struct CHostNumber {
    int32_t value = 0;
    CHostNumber& operator=(int32_t v) {
        value = v;
        return *this;
    }
    operator int32_t() const { return value; }
};

class CHostMessage {
public:
    static constexpr int32_t kTextSize = 4096;
    // Characters after the last field of a framed message: checksum and closing ESC.
    static constexpr int32_t kFrameTrailer = 4;
    static constexpr int32_t kShortStringMax = 84;
    static constexpr int32_t kLongStringMax = 7224;
    // Offset that the reader takes off the class character beyond the 33 of every field:
    // the host writes class + 38, this program class + 22.
    static constexpr int16_t kReceivedClassShift = 16;

    CHostMessage() { Begin(0); }

    // --- building; each returns the message so that calls chain ---
    CHostMessage& Begin(int32_t raw);
    CHostMessage& PutMessageId(const CHostMsgId& id);
    CHostMessage& PutByte(int32_t value);
    CHostMessage& PutNumber(int sizeCode, uint32_t value);
    CHostMessage& PutNum2(const CHostNumber& n) { return PutNumber(1, static_cast<uint32_t>(n.value)); }
    CHostMessage& PutNum3(const CHostNumber& n) { return PutNumber(2, static_cast<uint32_t>(n.value)); }
    CHostMessage& PutNum4(const CHostNumber& n) { return PutNumber(3, static_cast<uint32_t>(n.value)); }
    CHostMessage& PutNum5(const CHostNumber& n) { return PutNumber(4, static_cast<uint32_t>(n.value)); }
    CHostMessage& PutInt5(int32_t v) { return PutNumber(4, static_cast<uint32_t>(v)); }
    CHostMessage& PutLong5(int32_t v) { return PutNumber(4, static_cast<uint32_t>(v)); }
    CHostMessage& PutUChar2(uint8_t v) { return PutNumber(1, v); }
    CHostMessage& PutChar2(int8_t v) { return PutNumber(1, static_cast<uint32_t>(static_cast<int32_t>(v))); }
    // A short string: its first 84 bytes at most (a longer one is cut).
    CHostMessage& PutShortString(std::string_view text);
    CHostMessage& PutShortStringRef(const std::string& text) { return PutShortString(text); }
    // A long string: 0..7224 bytes; a longer one is refused.
    CHostMessage& PutLongString(std::string_view text);
    // Framed: appends the checksum and the closing ESC (once). Always stores a NUL at the
    // position. Returns the text. A received message (FromText) is left as it is.
    const char* Finish();

    // --- reading; each advances past what it consumed ---
    // Wraps a received body (id and fields): copied up to its first NUL or its length; a
    // text longer than 4095 bytes is cut there and the message marked failed.
    CHostMessage& FromText(std::string_view text);
    CHostMessage& GetMessageId(CHostMsgId& id);
    // 1 when the next id equals expected (the position stays after it); otherwise 0 and the
    // position is where it was.
    int32_t IsMessage(const CHostMsgId& expected);
    // The next id as low half * 256 + kind, without moving.
    int32_t PeekMessageId() const;
    // Character - 33; at the end of the text -33 (the terminating NUL) and no move.
    CHostMessage& GetByte(int16_t& value);
    int16_t PeekByte() const;
    // -1 (nothing consumed) when fewer than size code + 1 characters remain; 0 for an
    // unknown size code.
    int32_t GetNumber(int sizeCode);
    CHostMessage& GetNum2(CHostNumber& n) { n = GetNumber(1); return *this; }
    CHostMessage& GetNum3(CHostNumber& n) { n = GetNumber(2); return *this; }
    CHostMessage& GetNum4(CHostNumber& n) { n = GetNumber(3); return *this; }
    CHostMessage& GetNum5(CHostNumber& n) { n = GetNumber(4); return *this; }
    CHostMessage& GetInt5(int32_t& v) { v = GetNumber(4); return *this; }
    CHostMessage& GetLong5(int32_t& v) { v = GetNumber(4); return *this; }
    CHostMessage& GetChar2(int8_t& v) { v = static_cast<int8_t>(GetNumber(1)); return *this; }
    CHostMessage& GetUChar2(uint8_t& v) { v = static_cast<uint8_t>(GetNumber(1)); return *this; }
    // A short string into out. No length character left: out unchanged, nothing consumed.
    // Length past the end (or a bad length character): out unchanged, the length character
    // consumed. A NUL inside: out empty. Otherwise out = the bytes, position past them.
    CHostMessage& GetShortString(std::string& out);
    CHostMessage& GetShortStringRef(std::string& out) { return GetShortString(out); }
    // A long string; empty when the text is too short or broken.
    std::string GetLongString();

    // --- state ---
    const char* GetText() const { return m_text; }
    int32_t GetTextLength() const { return m_length; }
    int32_t GetPosition() const { return m_position; }
    // Moves the read position (clamped to 0..text length).
    void SetPosition(int32_t position);
    int32_t IsRaw() const { return m_raw; }
    // True when a field was refused for lack of room (or a received text was cut).
    bool Failed() const { return m_failed != 0; }
    bool IsFinished() const { return m_finished != 0; }
    // True for a message filled by FromText: it is read, never built on, finished or sent.
    bool IsReceived() const { return m_received != 0; }

private:
    // Room for n more field bytes, keeping space for the trailer and the NUL; otherwise
    // the message becomes failed.
    bool Reserve(int32_t n);
    int32_t Remaining() const { return m_length - m_position; }

    char m_text[kTextSize];
    int32_t m_length = 0;
    int32_t m_position = 0;
    int32_t m_raw = 0;
    int32_t m_failed = 0;
    int32_t m_finished = 0;
    int32_t m_received = 0;
};

// The front end's send path: whether the host link is up (host state 1) and the function
// that sends a finished text to the host online or to the head-to-head peer.
using HostConnectedQuery = std::function<bool()>;
using HostTextSender = std::function<void(std::string_view text)>;
void SetHostSendPath(HostConnectedQuery isConnected, HostTextSender send);
void ClearHostSendPath();

// Finishes the message and sends its text when a send path is installed and reports the
// link connected; otherwise nothing is sent and nothing is reported. A failed message
// (a field was refused) and a received one (FromText) are never sent. Returns true when the text went out.
bool SendHostMessage(CHostMessage& message);

// An error reply from the host: a body that begins with "!" (the byte field 0). Two forms
// are described for it, and both are read:
//   four fields: "!", error class, error kind, answered class, answered kind;
//   five fields: "!", one further field, then the same two pairs.
// The classes and kinds are the raw field values (character - 33).
struct HostErrorReply {
    CHostMsgId error;
    CHostMsgId answered;
    int16_t extra = 0;      // the further field of the five-field form
    bool fiveFields = false;
};
enum class HostErrorForm { Auto, FourFields, FiveFields };
// Reads the reply from the start of the message. Auto takes the five-field form when the
// text has at least 6 characters and the four-field form when it has exactly 5. False (out
// untouched) when the text does not start with "!" or is too short for the form.
bool ReadHostErrorReply(CHostMessage& message, HostErrorReply& out,
                        HostErrorForm form = HostErrorForm::Auto);
